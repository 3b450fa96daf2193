// SPDX-License-Identifier: MIT
#include "OggPages.h"

#include <unistd.h>

#include <cstring>
#include <vector>

namespace
{

// Offsets in an Ogg page header.
constexpr size_t kSerialAt = 14;
constexpr size_t kChecksumAt = 22;
constexpr size_t kSegmentCountAt = 26;
constexpr size_t kHeaderSize = 27;

/// Moves `size` bytes at offset `at` with `transfer` (pread or pwrite), however many calls
/// it takes.
template <class Transfer, class Bytes>
bool Whole(Transfer transfer, int fd, Bytes* data, size_t size, off_t at)
{
    // Any return of 0 or less ends with false, so a read past the end of the file cannot loop
    // forever.
    while (size > 0)
    {
        const ssize_t n = transfer(fd, data, size, at);
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
        at += n;
    }
    return true;
}

bool ReadAt(int fd, unsigned char* data, size_t size, off_t at)
{
    return Whole(::pread, fd, data, size, at);
}

bool WriteAt(int fd, const unsigned char* data, size_t size, off_t at)
{
    return Whole(::pwrite, fd, data, size, at);
}

void PutLittleEndian(unsigned char* at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<unsigned char>(v >> (8 * i));
}

} // namespace

uint32_t OggChecksum(const unsigned char* data, size_t size)
{
    static const std::vector<uint32_t> table = [] {
        std::vector<uint32_t> t(256);
        for (uint32_t i = 0; i < 256; ++i)
        {
            // Each entry is the byte placed in the top of the register and then divided by the
            // polynomial one bit at a time, most significant bit first, which is the unreflected
            // form.
            uint32_t r = i << 24;
            for (int b = 0; b < 8; ++b)
                r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
            t[i] = r;
        }
        return t;
    }();
    uint32_t crc = 0;
    for (size_t i = 0; i < size; ++i)
        crc = (crc << 8) ^ table[((crc >> 24) ^ data[i]) & 0xFF];
    return crc;
}

bool SetOggSerial(int fd, uint32_t serial)
{
    const off_t end = ::lseek(fd, 0, SEEK_END);
    if (end < 0)
        return false;
    std::vector<unsigned char> page;
    for (off_t at = 0; at < end;)
    {
        unsigned char header[kHeaderSize];
        if (at + static_cast<off_t>(kHeaderSize) > end || !ReadAt(fd, header, kHeaderSize, at) ||
            std::memcmp(header, "OggS", 4) != 0)
            return false;
        // A page has at most 255 lacing values of at most 255 each, so the 255-byte lacing array
        // always suffices. For example, lacing 255 and 10 give a body of 265 bytes and a page of
        // 27 + 2 + 265 = 294 bytes.
        const size_t segments = header[kSegmentCountAt];
        unsigned char lacing[255];
        if (!ReadAt(fd, lacing, segments, at + static_cast<off_t>(kHeaderSize)))
            return false;
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i)
            body += lacing[i];
        const size_t size = kHeaderSize + segments + body;
        if (at + static_cast<off_t>(size) > end)
            return false;
        page.resize(size);
        if (!ReadAt(fd, page.data(), size, at))
            return false;
        PutLittleEndian(&page[kSerialAt], serial);
        // The checksum field is zeroed before the checksum is computed, because the checksum
        // covers the page with that field holding zero.
        PutLittleEndian(&page[kChecksumAt], 0);
        PutLittleEndian(&page[kChecksumAt], OggChecksum(page.data(), size));
        // Only the first 26 bytes, up to and including the checksum, are written back. The serial
        // and the checksum are the only bytes that changed.
        if (!WriteAt(fd, page.data(), kChecksumAt + 4, at))
            return false;
        at += static_cast<off_t>(size);
    }
    return true;
}
