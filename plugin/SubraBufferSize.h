// SPDX-License-Identifier: MIT
#pragma once

/// The STFT buffer length ZT Subra uses at a sample rate: 2048 samples per 44.1 kHz, the rate
/// factor rounded. The transform only works on powers of two, so a factor that is not one (3 at
/// 110.25 to 144 kHz, 9 at 384 kHz, ...) is replaced by the nearest power of two, ties upward;
/// every standard rate from 22.05 to 192 kHz, and 352.8 kHz, keeps its exact size.
/// Any thread.
int SubraBufferSize(double sampleRate);

/// True when ZT Subra can run at the rate: finite, positive, and with a buffer length the
/// transform can take (at most 32768 points). Any thread.
bool SubraSupportsSampleRate(double sampleRate);
