// SPDX-License-Identifier: MIT
#pragma once

/// A one-pole glide of a parameter towards its target, one step per sample; it snaps to the
/// target once a step moves it by less than 10^-precisionExponent. A target set before the
/// first step is taken at once.
///
/// `SetTarget` from the parameter handler and `Step`/`Get` from the render thread, both under
/// the plugin mutex; no allocation.
class ParamSmoother
{
public:
    /// coefficient: weight of the previous value per step (0.999: time constant 1000 samples).
    ParamSmoother(int precisionExponent, double initialValue, double coefficient);
    virtual ~ParamSmoother() = default;

    void SetTarget(double value);
    void Step();
    /// True when Step would leave the value where it is: it has reached its target and the next
    /// step snaps back onto it.
    bool IsSettled() const;
    double Get() const { return current; }

private:
    double coefficient;
    double current;
    double target;
    [[maybe_unused]] int precisionExponent; // kept with the record, unused by the glide
    bool jumpNextTarget = true;
    double snapThreshold; // 10^-precisionExponent
};
