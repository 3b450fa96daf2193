// SPDX-License-Identifier: MIT
#include "Base64.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace
{
// The buffer holds Base64EncodedLength plus one byte, all filled with '#', so any position the
// encoder leaves unwritten shows up in the result. The string ends at the terminating NUL, which
// Base64Encode has to write into that extra byte.
std::string Encode(const std::string& bytes)
{
    std::vector<char> out(
        static_cast<size_t>(Base64EncodedLength(static_cast<int>(bytes.size()))) + 1, '#');
    Base64Encode(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()),
                 out.data());
    return out.data();
}

// One guard byte 0xEE sits just past maxBytes and shows any write beyond the limit. Only the n
// bytes that Base64Decode reports become the result.
std::string Decode(const char* text, int maxBytes)
{
    std::vector<uint8_t> out(static_cast<size_t>(maxBytes) + 1, 0xEE);
    const int n = Base64Decode(text, out.data(), maxBytes);
    EXPECT_EQ(out[static_cast<size_t>(maxBytes)], 0xEE) << "wrote past maxBytes";
    return std::string(out.begin(), out.begin() + n);
}
} // namespace

// The vectors cover all three remainders of the length mod 3, with two, one or no padding
// characters. The last two use bytes that encode to '/' and '+', the two characters outside
// letters and digits.
TEST(Base64, KnownVectors)
{
    const struct
    {
        const char* bytes;
        const char* text;
    } cases[] = {{"", ""},
                 {"a", "YQ=="},
                 {"ab", "YWI="},
                 {"abc", "YWJj"},
                 {"f", "Zg=="},
                 {"fo", "Zm8="},
                 {"foo", "Zm9v"},
                 {"foob", "Zm9vYg=="},
                 {"fooba", "Zm9vYmE="},
                 {"foobar", "Zm9vYmFy"},
                 {"\xff\xfe\xfd", "//79"},
                 {"\xfb\xef", "++8="}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Encode(c.bytes), c.text);
        EXPECT_EQ(Decode(c.text, 16), c.bytes);
    }
}

// Decoding ends at the first character that is not in the alphabet, and bits that do not fill a
// whole byte are dropped. For example, "YWJ" is 3 × 6 = 18 bits: two bytes and 2 leftover bits.
TEST(Base64, DecodingStopsAtTheFirstCharacterOutsideTheAlphabet)
{
    const struct
    {
        const char* text;
        const char* bytes;
    } cases[] = {
        {"YQ==YWJj", "a"},    // "=" ends the text
        {"YWJj YWJj", "abc"}, // so does a space
        {"YWJ", "ab"},        // 18 bits make two whole bytes
        {"Y", ""},            // 6 bits make none
        {"!YWJj", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Decode(c.text, 16), c.bytes);
    }
    // Null text with a null output decodes to zero bytes.
    EXPECT_EQ(Base64Decode(nullptr, nullptr, 4), 0);
}

TEST(Base64, DecodingWritesAtMostTheGivenByteCount)
{
    // "Zm9vYmFy" decodes to six bytes, and the limit 4 keeps "foob". A limit of 0 writes nothing.
    EXPECT_EQ(Decode("Zm9vYmFy", 4), "foob");
    EXPECT_EQ(Decode("Zm9vYmFy", 0), "");
}

TEST(Base64, RoundTripOfRandomBytes)
{
    // A fixed seed gives the same bytes on every run. Lengths 0 to 69 pass each remainder mod 3
    // many times. Decoding with maxBytes equal to the length requires the decoded bytes to fit
    // exactly.
    std::mt19937 rng(1234);
    for (int length = 0; length < 70; ++length)
    {
        std::string bytes(static_cast<size_t>(length), '\0');
        for (char& b : bytes)
            b = static_cast<char>(rng() & 0xFF);
        const std::string text = Encode(bytes);
        // The encoded text must have exactly the length Base64EncodedLength promised.
        EXPECT_EQ(static_cast<int>(text.size()), Base64EncodedLength(length));
        EXPECT_EQ(Decode(text.c_str(), length), bytes) << "length " << length;
    }
}
