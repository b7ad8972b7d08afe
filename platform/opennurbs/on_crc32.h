// CRC-32 of the platform's files: the reflected polynomial 0xEDB88320 of PNG, zip and zlib.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/opennurbs/opennurbs_api.h"

// The CRC-32 of the bytes continued from current_remainder, the CRC of the bytes before them (0 to
// start): ON_CRC32(ON_CRC32(0, n, a), m, b) is the CRC of a followed by b.
KAM_PLATFORM_API uint32_t ON_CRC32(uint32_t current_remainder, size_t count, const void* buffer);
