// SPDX-License-Identifier: MIT
#include "ParamSmoother.h"

#include <cmath>

// snapThreshold is 10^-precisionExponent; exponent 3 gives 0.001.
ParamSmoother::ParamSmoother(int precisionExponent, double initialValue, double coefficient)
    : coefficient(coefficient), current(initialValue), target(initialValue),
      precisionExponent(precisionExponent), snapThreshold(std::pow(10.0, -precisionExponent))
{}

void ParamSmoother::SetTarget(double value)
{
    target = value;
    // Until the first Step, a new target replaces the current value at once.
    if (jumpNextTarget)
        current = value;
}

void ParamSmoother::Step()
{
    const double prev = current;
    const double next = coefficient * prev + (1.0 - coefficient) * target;
    current = next;
    // Coefficient 0.999 and exponent 3, gliding from 0.5 to 1: the step is 0.0005 < 0.001, so it
    // lands on 1 at once.
    if (std::fabs(next - prev) < snapThreshold)
        current = target;
    jumpNextTarget = false;
}

bool ParamSmoother::IsSettled() const
{
    if (!(current == target))
        return false;
    const double next = coefficient * current + (1.0 - coefficient) * target;
    return std::fabs(next - current) < snapThreshold;
}
