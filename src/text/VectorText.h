// The conversions of text that need no table, done a vector of units at a
// time (SSE2): runs of ASCII (bytes and units below 0x80, which every code
// page the system uses for ANSI text, and UTF-8, give as themselves), and
// UTF-16 units to and from bytes in either byte order. Each has a plain
// unit-by-unit form beside it, the reference the vector form is checked
// against; both give the same result on every input.
#pragma once

#include <cstddef>

namespace morvane {

// How many of the `count` bytes (units) at the start are below 0x80.
std::size_t AsciiBytesAtStart(const unsigned char* bytes, std::size_t count);
std::size_t AsciiUnitsAtStart(const wchar_t* units, std::size_t count);

// Each of `count` bytes below 0x80 as its unit, into `units`.
void WidenAscii(const unsigned char* bytes, std::size_t count, wchar_t* units);
// Each of `count` units below 0x80 as its byte, into `bytes`.
void NarrowAscii(const wchar_t* units, std::size_t count, unsigned char* bytes);

// `count` units from 2 * `count` bytes, low byte first or high byte first.
void UnitsFromUtf16(const unsigned char* bytes, std::size_t count, bool highByteFirst,
                    wchar_t* units);
// 2 * `count` bytes from `count` units (their low 16 bits).
void Utf16FromUnits(const wchar_t* units, std::size_t count, bool highByteFirst,
                    unsigned char* bytes);

// The same, one unit at a time.
namespace unit_by_unit {
std::size_t AsciiBytesAtStart(const unsigned char* bytes, std::size_t count);
std::size_t AsciiUnitsAtStart(const wchar_t* units, std::size_t count);
void WidenAscii(const unsigned char* bytes, std::size_t count, wchar_t* units);
void NarrowAscii(const wchar_t* units, std::size_t count, unsigned char* bytes);
void UnitsFromUtf16(const unsigned char* bytes, std::size_t count, bool highByteFirst,
                    wchar_t* units);
void Utf16FromUnits(const wchar_t* units, std::size_t count, bool highByteFirst,
                    unsigned char* bytes);
}  // namespace unit_by_unit

}  // namespace morvane
