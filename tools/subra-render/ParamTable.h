// SPDX-License-Identifier: MIT
#pragma once

#include "RenderOptions.h"

#include <string>
#include <vector>

/// One parameter as the plugin declares it to a host.
struct ParamInfo
{
    int id = 0;
    std::string name;
    double min = 0.0;
    double max = 1.0;
    double defaultValue = 0.0;
    std::string unit;
};

/// A parameter id with the value to give it.
struct ParamSetting
{
    int id = 0;
    double value = 0.0;
};

/// Index into `table` of the parameter called `name`, compared without regard to
/// case; -1 when there is none.
int FindParam(const std::vector<ParamInfo>& table, const std::string& name);

/// Empty when `value` is a number within the parameter's range, else why not, naming the
/// parameter and the value as `text` gives it.
std::string ValueProblem(const ParamInfo& p, double value, const std::string& text);

/// Resolves the --set assignments against the table, in the order given. Throws a
/// usage `RenderError` for an unknown name (listing the known ones) or a value
/// outside the parameter's range (naming the range).
std::vector<ParamSetting> ResolveAssignments(const std::vector<ParamInfo>& table,
                                             const std::vector<ParamAssignment>& assignments);

/// The --list-params text: one line per parameter with name, range, default and unit.
std::string FormatParamTable(const std::vector<ParamInfo>& table);

/// A number the way the tool prints parameter values: shortest form, no trailing zeros.
std::string FormatParamValue(double v);
