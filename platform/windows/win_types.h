#pragma once

#include <cstdint>

// Integer widths as the program's Windows design has them: long, LONG and DWORD are 32-bit.
using LONG = int32_t;
using ULONG = uint32_t;
using DWORD = uint32_t;
using WORD = uint16_t;
using BYTE = uint8_t;
using BOOL = int32_t;
using SHORT = int16_t;
