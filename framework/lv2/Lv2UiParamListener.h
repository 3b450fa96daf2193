// SPDX-License-Identifier: MIT
#pragma once

/// Takes the parameter changes a plugin's own editor makes while an LV2 UI shows that editor:
/// the UI turns them into port writes and touch gestures for the host. Main thread only, as
/// the editor's events are.
class Lv2UiParamListener
{
public:
    /// The user grabbed the control of parameter index.
    virtual void ParamGestureBegins(int index) = 0;
    /// Parameter index now holds value, in the units its control port carries.
    virtual void ParamChanged(int index, double value) = 0;
    /// The user let go of the control of parameter index.
    virtual void ParamGestureEnds(int index) = 0;

protected:
    ~Lv2UiParamListener() = default;
};
