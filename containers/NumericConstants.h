// SPDX-License-Identifier: MIT
#pragma once

// Numbers every layer shares, written once with the digits the output depends on.

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 6.283185307179586;      // 2 pi, the same double as 2 * kPi
constexpr double kInvTwoPi = 0.15915494309189535; // 1 / (2 pi)
constexpr double kLn2 = 0.6931471805599453;

/// ln 10 / 20 to 13 decimals: a level in dB times this is the natural logarithm of its
/// amplitude. The 13 decimals are part of the sound: every gain in dB is converted with them.
constexpr double kNeperPerDb = 0.1151292546497;
/// 20 / ln 10: the natural logarithm of an amplitude times this is its level in dB.
constexpr double kDbPerNeper = 8.685889638065037;
