/*
 * Finds a line and column by scanning from the start; an offset past the end counts as the end,
 * and CR LF ends one line, not two.
 */
#include "structured/StructuredFailure.h"

namespace morvane {

LineColumn LineColumnAt(const wchar_t* text, std::size_t size, std::size_t offset) {
    LineColumn at;
    const std::size_t end = offset < size ? offset : size;
    for (std::size_t i = 0; i < end; ++i) {
        const wchar_t c = text[i];
        if (c == L'\n' || (c == L'\r' && (i + 1 >= size || text[i + 1] != L'\n'))) {
            ++at.line;
            at.column = 1;
        } else if (c != L'\r') {
            ++at.column;
        }
    }
    return at;
}

}  // namespace morvane
