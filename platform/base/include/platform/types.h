// Fixed-width names for the integer types the suite's interfaces use.
#pragma once
#include <cstdint>

namespace plat {
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using SHORT = std::int16_t;
using UINT = std::uint32_t;
using BOOL = int;
}  // namespace plat
