// SPDX-License-Identifier: MIT
#include "RasterPng.h"

#include "RasterMemBitmap.h"

#include <png.h>

#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

namespace
{
std::atomic<long long> decodes{0};

// Chunks that decompress (iCCP, zTXt, iTXt) may not expand beyond this.
constexpr png_alloc_size_t kMaxChunkBytes = png_alloc_size_t(8) << 20;

void OnPngError(png_structp png, png_const_charp)
{
    std::longjmp(png_jmpbuf(png), 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

struct MemoryStream
{
    const unsigned char* data;
    size_t size;
    size_t pos;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length)
{
    auto* stream = static_cast<MemoryStream*>(png_get_io_ptr(png));
    if (length > stream->size - stream->pos)
        png_error(png, "truncated");
    std::memcpy(out, stream->data + stream->pos, length);
    stream->pos += length;
}

// Reverses the alpha, red, green, blue bytes of each decoded pixel into the pixel format.
void ArgbToPixels(RasterPixel* row, int width)
{
    auto* bytes = reinterpret_cast<unsigned char*>(row);
    for (int x = 0; x < width; ++x, bytes += 4)
    {
        std::swap(bytes[0], bytes[3]);
        std::swap(bytes[1], bytes[2]);
    }
}

// Everything the decoder must release however it ends, including by the long jump.
struct Decoder
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~Decoder() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// Reads the chunks up to the image data and checks the size against the limits. Called after
// setjmp by the callers below: a damaged header jumps back there.
bool ReadHeader(png_structp png, png_infop info, png_uint_32* width, png_uint_32* height)
{
    png_set_user_limits(png, kRasterPngMaxSide, kRasterPngMaxSide);
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
    png_read_info(png, info);
    *width = png_get_image_width(png, info);
    *height = png_get_image_height(png, info);
    return static_cast<long long>(*width) * *height <= kRasterPngMaxPixels;
}

// Reads the header only, with the source already attached to `dec.png`.
bool ReadSize(Decoder& dec, int* width, int* height)
{
    png_structp png = dec.png;
    png_infop info = dec.info;
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_uint_32 w = 0, h = 0;
    if (!ReadHeader(png, info, &w, &h))
        return false;
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

// Decodes with the source already attached to `dec.png`. Kept free of objects with
// destructors between setjmp and the jumps, which skip them.
RasterIBitmap* Decode(Decoder& dec, RasterIBitmap* into, RasterIBitmap* volatile* created)
{
    png_structp png = dec.png;
    png_infop info = dec.info;
    if (setjmp(png_jmpbuf(png)))
        return nullptr;

    png_uint_32 width = 0, height = 0;
    if (!ReadHeader(png, info, &width, &height))
        return nullptr;
    const int bitDepth = png_get_bit_depth(png, info);
    const int colorType = png_get_color_type(png, info);

    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (bitDepth == 16)
        png_set_strip_16(png);
    if (bitDepth < 8)
        png_set_packing(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    if ((colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_swap_alpha(png);
    else
        png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<png_size_t>(width) * 4)
        return nullptr;

    RasterIBitmap* bitmap = into;
    if (!bitmap)
    {
        bitmap = new RasterMemBitmap(0, 0, 4);
        *created = bitmap;
    }
    bitmap->Resize(static_cast<int>(width), static_cast<int>(height));
    if (!bitmap->Bits() || bitmap->Width() != static_cast<int>(width) ||
        bitmap->Height() != static_cast<int>(height))
        return nullptr;

    // Later passes of an interlaced image fill in the rows left by the earlier ones, so the
    // bytes are put in pixel order only once every pass is in.
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < static_cast<int>(height); ++y)
            png_read_row(png, reinterpret_cast<png_bytep>(RasterRow(*bitmap, y)), nullptr);
    png_read_end(png, nullptr);
    for (int y = 0; y < static_cast<int>(height); ++y)
        ArgbToPixels(RasterRow(*bitmap, y), static_cast<int>(width));
    return bitmap;
}

// Runs `read` on a decoder whose source `attach` has set up; false when libpng cannot start.
template <typename Attach, typename Read>
bool WithDecoder(Attach attach, Read read)
{
    Decoder dec;
    dec.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
    if (!dec.png)
        return false;
    dec.info = png_create_info_struct(dec.png);
    if (!dec.info)
        return false;
    attach(dec.png);
    return read(dec);
}

// Decodes from a source set up by `attach`; deletes a bitmap it made when decoding fails.
template <typename Attach>
RasterIBitmap* DecodeWith(RasterIBitmap* into, Attach attach)
{
    decodes.fetch_add(1, std::memory_order_relaxed);
    RasterIBitmap* result = nullptr;
    RasterIBitmap* volatile created = nullptr;
    WithDecoder(attach, [&](Decoder& dec) {
        result = Decode(dec, into, &created);
        return result != nullptr;
    });
    if (!result)
        delete created;
    return result;
}

template <typename Attach>
bool ReadSizeWith(int* width, int* height, Attach attach)
{
    if (!width || !height)
        return false;
    int w = 0, h = 0;
    if (!WithDecoder(attach, [&](Decoder& dec) { return ReadSize(dec, &w, &h); }))
        return false;
    *width = w;
    *height = h;
    return true;
}

struct FileCloser
{
    void operator()(std::FILE* f) const { std::fclose(f); }
};
} // namespace

RasterIBitmap* RasterLoadPng(const char* path, RasterIBitmap* into)
{
    if (!path)
        return nullptr;
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "rb"));
    if (!file)
        return nullptr;
    return DecodeWith(into, [&](png_structp png) { png_init_io(png, file.get()); });
}

RasterIBitmap* RasterLoadPngFromMemory(const void* data, size_t size, RasterIBitmap* into)
{
    if (!data)
        return nullptr;
    MemoryStream stream{static_cast<const unsigned char*>(data), size, 0};
    return DecodeWith(into,
                      [&](png_structp png) { png_set_read_fn(png, &stream, ReadFromMemory); });
}

bool RasterReadPngSize(const char* path, int* width, int* height)
{
    if (!path)
        return false;
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "rb"));
    if (!file)
        return false;
    return ReadSizeWith(width, height, [&](png_structp png) { png_init_io(png, file.get()); });
}

bool RasterReadPngSizeFromMemory(const void* data, size_t size, int* width, int* height)
{
    if (!data)
        return false;
    MemoryStream stream{static_cast<const unsigned char*>(data), size, 0};
    return ReadSizeWith(width, height,
                        [&](png_structp png) { png_set_read_fn(png, &stream, ReadFromMemory); });
}

long long RasterPngDecodeCount()
{
    return decodes.load(std::memory_order_relaxed);
}

bool RasterWritePng(const char* path, const RasterIBitmap& bitmap)
{
    const int width = bitmap.Width(), height = bitmap.Height();
    if (!path || !bitmap.Bits() || width <= 0 || height <= 0)
        return false;
    std::FILE* file = std::fopen(path, "wb");
    if (!file)
        return false;

    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    volatile bool ok = false; // read after the error handler's long jump
    if (png && info && !setjmp(png_jmpbuf(png)))
    {
        png_init_io(png, file);
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                     8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        // Blue, green, red, alpha in memory: libpng swaps blue and red on the way out.
        png_set_bgr(png);
        for (int y = 0; y < height; ++y)
            png_write_row(png, reinterpret_cast<png_const_bytep>(RasterRow(bitmap, y)));
        png_write_end(png, nullptr);
        ok = true;
    }
    png_destroy_write_struct(&png, info ? &info : nullptr);
    if (std::fclose(file) != 0)
        ok = false;
    if (!ok)
        std::remove(path);
    return ok;
}
