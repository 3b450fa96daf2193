// SPDX-License-Identifier: MIT
// The PNG bitmap that decodes late: opening reads only the size, the first request for pixels
// decodes once (from however many threads at once), and data found damaged then leaves a bitmap
// of the right size without pixels instead of a crash or stray pixels.
#include "RasterPngBitmap.h"
#include "PngFixture.h"
#include "RasterPng.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace
{
// A small picture, 7 by 5, so each pixel can be checked one by one.
constexpr int kWidth = 7;
constexpr int kHeight = 5;

int Red(int x, int)
{
    // The mask keeps each channel in 0..255: for the 300-wide picture x * 30 runs past a byte, and
    // in Alpha 255 - 9 * x goes negative and wraps modulo 256.
    return x * 30 & 0xFF;
}
int Green(int, int y)
{
    return y * 40 & 0xFF;
}
int Blue(int x, int y)
{
    return (200 + x + y) & 0xFF;
}
int Alpha(int x, int)
{
    return (255 - 9 * x) & 0xFF;
}

// Neighbouring pixels differ, alpha included.
PngFixture Picture(int width = kWidth, int height = kHeight)
{
    // Samples go row by row, four per pixel in red, green, blue, alpha order, matching the RGBA
    // colour type.
    PngFixture f;
    f.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    f.width = width;
    f.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            f.samples.insert(f.samples.end(), {Red(x, y), Green(x, y), Blue(x, y), Alpha(x, y)});
    return f;
}

TEST(RasterPngBitmap, OpeningReadsTheSizeAndTheFirstReadDecodesOnce)
{
    TempFile file;
    file.Write(EncodePng(Picture()));
    // Checks compare the decode count against this starting value rather than against zero.
    const long long before = RasterPngDecodeCount();

    std::unique_ptr<RasterPngBitmap> bitmap = RasterPngBitmap::Open(file.path.c_str());
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->Width(), kWidth);
    EXPECT_EQ(bitmap->Height(), kHeight);
    EXPECT_EQ(RasterPngDecodeCount(), before) << "opening decodes nothing";

    RasterPixel* bits = bitmap->Bits();
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(RasterPngDecodeCount(), before + 1);
    // A second request hands back the same pixels without decoding again.
    EXPECT_EQ(bitmap->Bits(), bits);
    EXPECT_EQ(RasterPngDecodeCount(), before + 1) << "decoded once";

    // The picture, laid out as the eager loader lays it out.
    std::unique_ptr<RasterIBitmap> eager(RasterLoadPng(file.path.c_str()));
    ASSERT_NE(eager, nullptr);
    // The lazy bitmap must lay rows out as the eager loader does, row span included.
    EXPECT_EQ(bitmap->RowSpan(), eager->RowSpan());
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            ASSERT_EQ(RasterRow(*bitmap, y)[x],
                      RasterRGBA(Red(x, y), Green(x, y), Blue(x, y), Alpha(x, y)))
                << x << "," << y;
}

TEST(RasterPngBitmap, FilesWhoseHeaderDoesNotReadGiveNull)
{
    TempFile notPng, truncated;
    notPng.Write(std::vector<uint8_t>(64, 'x'));
    const std::vector<uint8_t> bytes = EncodePng(Picture());
    // Twenty bytes hold the 8-byte signature, the IHDR length and type and the width, but stop
    // before the height at offset 20.
    truncated.Write(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 20));
    const long long before = RasterPngDecodeCount();
    EXPECT_EQ(RasterPngBitmap::Open(notPng.path.c_str()), nullptr);
    EXPECT_EQ(RasterPngBitmap::Open(truncated.path.c_str()), nullptr);
    EXPECT_EQ(RasterPngBitmap::Open("/nonexistent/folder/knob.png"), nullptr);
    EXPECT_EQ(RasterPngBitmap::Open(nullptr), nullptr);
    // None of the failed opens got as far as a decode.
    EXPECT_EQ(RasterPngDecodeCount(), before);
}

TEST(RasterPngBitmap, DataFoundUnusableLateLeavesTheSizeWithoutPixels)
{
    struct LateCase
    {
        const char* what;
        std::vector<uint8_t> opened;  // the file when the bitmap is opened
        std::vector<uint8_t> decoded; // the file when its pixels are first asked for
    };
    const std::vector<uint8_t> good = EncodePng(Picture());
    std::vector<uint8_t> damaged = good;
    DamagePngImageData(damaged);
    // In the cut-off case, + 10 keeps the chunk's 4-byte length, its 4-byte type and two bytes of
    // its data; the other-size case swaps 7 by 5 for 8 by 5 after the size was already reported.
    const std::vector<LateCase> cases = {
        {"image data damaged", damaged, damaged},
        {"data cut off after the header", good,
         std::vector<uint8_t>(good.begin(), good.begin() + PngFirstIdat(good) + 10)},
        {"replaced by a picture of another size", good, EncodePng(Picture(kWidth + 1, kHeight))},
        {"replaced by something that is no PNG", good, std::vector<uint8_t>(64, 'x')},
    };
    for (const LateCase& c : cases)
    {
        TempFile file;
        file.Write(c.opened);
        std::unique_ptr<RasterPngBitmap> bitmap = RasterPngBitmap::Open(file.path.c_str());
        ASSERT_NE(bitmap, nullptr) << c.what;
        // The file is rewritten between opening and the first request, so the decode meets the
        // second contents.
        file.Write(c.decoded);

        const long long before = RasterPngDecodeCount();
        EXPECT_EQ(bitmap->Bits(), nullptr) << c.what;
        EXPECT_EQ(bitmap->Bits(), nullptr) << c.what;
        // Two requests, one decode: a failure is remembered rather than retried.
        EXPECT_EQ(RasterPngDecodeCount(), before + 1) << c.what << ": not tried again";
        // Width and height stay as opening reported them, even when the decoded file claims
        // another size.
        EXPECT_EQ(bitmap->Width(), kWidth) << c.what << ": the size given out stays";
        EXPECT_EQ(bitmap->Height(), kHeight) << c.what;
        EXPECT_GE(bitmap->RowSpan(), kWidth) << c.what;
    }
}

TEST(RasterPngBitmap, ThreadsAskingAtOnceShareOneDecode)
{
    TempFile file;
    file.Write(EncodePng(Picture(300, 200)));
    std::unique_ptr<RasterPngBitmap> bitmap = RasterPngBitmap::Open(file.path.c_str());
    ASSERT_NE(bitmap, nullptr);
    const long long before = RasterPngDecodeCount();

    constexpr int kThreads = 4;
    // Each thread counts itself in and spins until all four have, so their calls to Bits start as
    // close together as the scheduler allows.
    std::atomic<int> ready{0};
    // Each thread writes only its own slot, and the slots are read after the joins, so no locking
    // is needed.
    std::vector<RasterPixel*> seen(kThreads, nullptr);
    std::vector<RasterPixel> corner(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            ready.fetch_add(1);
            while (ready.load() < kThreads)
            {}
            seen[static_cast<size_t>(t)] = bitmap->Bits();
            // Reads the last pixel, at 299, 199, through the pointer just obtained.
            corner[static_cast<size_t>(t)] = RasterRow(*bitmap, 199)[299];
        });
    for (std::thread& th : threads)
        th.join();

    EXPECT_EQ(RasterPngDecodeCount(), before + 1);
    for (int t = 0; t < kThreads; ++t)
    {
        // Every thread sees the one buffer the single decode produced.
        EXPECT_EQ(seen[static_cast<size_t>(t)], seen[0]) << "thread " << t;
        EXPECT_EQ(corner[static_cast<size_t>(t)],
                  RasterRGBA(Red(299, 199), Green(299, 199), Blue(299, 199), Alpha(299, 199)))
            << "thread " << t;
    }
}

TEST(RasterPngBitmap, ResizingGivesUpTheFile)
{
    TempFile file;
    file.Write(EncodePng(Picture()));
    std::unique_ptr<RasterPngBitmap> bitmap = RasterPngBitmap::Open(file.path.c_str());
    ASSERT_NE(bitmap, nullptr);
    const long long before = RasterPngDecodeCount();
    // Resizing to the size it already has changes nothing and reports false.
    EXPECT_FALSE(bitmap->Resize(kWidth, kHeight)) << "the size it had";
    EXPECT_TRUE(bitmap->Resize(30, 2));
    EXPECT_EQ(bitmap->Width(), 30);
    EXPECT_EQ(bitmap->Height(), 2);
    // After a real resize the pixels come without decoding the file, as the count below confirms.
    ASSERT_NE(bitmap->Bits(), nullptr);
    RasterRow(*bitmap, 1)[29] = RasterRGBA(1, 2, 3, 4);
    EXPECT_EQ(RasterRow(*bitmap, 1)[29], RasterRGBA(1, 2, 3, 4));
    EXPECT_EQ(RasterPngDecodeCount(), before);
}
} // namespace
