// SPDX-License-Identifier: MIT
#include "Base64.h"

namespace
{
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Inverse of kAlphabet; -1 for "=", whitespace or any other byte, which makes Base64Decode stop
// there.
int DecodeChar(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}
} // namespace

int Base64EncodedLength(int size)
{
    // Every started group of three bytes becomes four characters: 4 bytes give (4 + 2) / 3 * 4 =
    // 8; zero or negative sizes give 0.
    return size > 0 ? (size + 2) / 3 * 4 : 0;
}

void Base64Encode(const uint8_t* data, int size, char* out)
{
    if (!out)
        return;
    int o = 0;
    int i = 0;
    // Only whole three-byte groups go here; with null data nothing is encoded and only the
    // terminator is written.
    for (; data && i + 2 < size; i += 3)
    {
        const unsigned v = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
        out[o++] = kAlphabet[(v >> 18) & 63];
        out[o++] = kAlphabet[(v >> 12) & 63];
        out[o++] = kAlphabet[(v >> 6) & 63];
        out[o++] = kAlphabet[v & 63];
    }
    // rest is 1 or 2. Example: the single byte 0x4D gives v = 0x4D0000, the characters T and Q,
    // then "==".
    const int rest = data && size > 0 ? size - i : 0;
    if (rest > 0)
    {
        const unsigned v = (data[i] << 16) | (rest == 2 ? data[i + 1] << 8 : 0);
        out[o++] = kAlphabet[(v >> 18) & 63];
        out[o++] = kAlphabet[(v >> 12) & 63];
        out[o++] = rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out[o++] = '=';
    }
    out[o] = '\0';
}

int Base64Decode(const char* text, uint8_t* out, int maxBytes)
{
    if (!text || !out)
        return 0;
    unsigned bits = 0;
    int nBits = 0;
    int written = 0;
    for (; *text && written < maxBytes; ++text)
    {
        const int v = DecodeChar(*text);
        if (v < 0)
            break;
        // At most 13 bits are ever pending, so keeping 20 loses nothing and stops long texts from
        // overflowing the shifts.
        bits = ((bits << 6) | static_cast<unsigned>(v)) & 0xFFFFFu;
        nBits += 6;
        if (nBits >= 8)
        {
            nBits -= 8;
            // Example: "TQ==" makes T 6 bits, then Q 12, writes the top 8 (0x4D) and keeps 4; "="
            // then ends the loop. With maxBytes of zero or less nothing is written.
            out[written++] = static_cast<uint8_t>(bits >> nBits);
        }
    }
    return written;
}
