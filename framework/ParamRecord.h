// SPDX-License-Identifier: MIT
#pragma once

/// One parameter as a plugin declares it. A plugin keeps its parameters as a table of these in
/// host order, so the plugin class, its test doubles and every binding that describes the
/// parameters to a host read one declaration. `IParam::Define` applies a record.
struct ParamRecord
{
    enum class Kind
    {
        Double, // any value in the range, shown with the step's precision
        Int     // whole numbers; the step is 1 whatever the record says
    };

    const char* name;
    Kind kind;
    double defaultValue;
    double minValue;
    double maxValue;
    double step;
    const char* unit; // the label shown after the value
};
