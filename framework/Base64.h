// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

/// Characters Base64Encode writes for size bytes, terminator not counted.
int Base64EncodedLength(int size);

/// Writes the base64 text of size bytes (alphabet A-Z a-z 0-9 + /, padded with "=") and a
/// terminator into out, which must hold Base64EncodedLength(size) + 1 characters.
void Base64Encode(const uint8_t* data, int size, char* out);

/// Decodes base64 text into out, at most maxBytes bytes, and returns the number written.
/// Decoding stops at the first character outside the alphabet, so "=" or the end of the text
/// ends it; a trailing group of fewer than 8 bits writes nothing.
int Base64Decode(const char* text, uint8_t* out, int maxBytes);
