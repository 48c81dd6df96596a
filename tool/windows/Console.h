// The tool's output: lines of text on standard output (UTF-8 when it is a
// file or a pipe, the console's own text when it is a console), every line
// through the mask of hidden property values first.
#pragma once

#include <string>

#include "output/SecretMask.h"

namespace morvane::tool {

class Console {
  public:
    explicit Console(const SecretMask& mask) : mask_(mask) {}

    // Writes `text` (masked) and a line break.
    void Line(const std::wstring& text) const;
    // Writes `text` (masked) as it is.
    void Write(const std::wstring& text) const;

  private:
    const SecretMask& mask_;
};

// A message on standard error, unmasked: for the tool's own usage errors.
void ErrorLine(const std::wstring& text);

}  // namespace morvane::tool
