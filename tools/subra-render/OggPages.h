// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>

/// Gives every page of the Ogg stream in the file open at `fd` the stream serial number
/// `serial`, with the page checksums made right again. libsndfile picks a random serial for
/// every file it writes; a fixed one makes two renders of the same input the same bytes.
/// Returns false when the file is not a sequence of well-formed Ogg pages (it is then left
/// as far as it was rewritten) or cannot be read or written.
bool SetOggSerial(int fd, uint32_t serial);

/// The Ogg page checksum (CRC-32, polynomial 0x04C11DB7, not reflected, starting at 0) of
/// `size` bytes.
uint32_t OggChecksum(const unsigned char* data, size_t size);
