// Files that say they are UTF-8 while they hold only ASCII. Such a file is
// read as ANSI, as every other ASCII file is, but the application that reads
// it takes it for UTF-8: an XML file whose declaration names UTF-8, or none
// (XML's default), and a JSON file (UTF-8 by its standard). Written in the
// ANSI code page, a non-ASCII character would make it invalid for that
// application, so it is written as UTF-8 without a mark instead.
#pragma once

#include <string>

namespace morvane {

// Whether the file at `path`, read as ANSI into `text`, holds only ASCII
// and either ends in ".json" (in any case) or begins, after optional white
// space, with an XML declaration ("<?xml ... ?>") whose encoding is "UTF-8"
// (in any case) or not given.
bool SaysItIsUtf8(const std::wstring& path, const std::wstring& text);

}  // namespace morvane
