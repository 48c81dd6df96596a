// The engine's failure value: either the number of a message in the
// installation package's Error table with the texts for its placeholders, or a
// finished message text. Raised by value, caught by reference.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace morvane {

struct Exception {
    // Number form. `arguments` are taken in order up to the first null
    // pointer (the closing marker) or the end of the list; each is stored
    // followed by a NUL, and one more NUL closes the sequence. Message stays
    // empty.
    Exception(std::int32_t errorNumber, std::initializer_list<const wchar_t*> arguments);
    // Message form: ErrorNumber 0, no arguments.
    explicit Exception(std::wstring message);

    // The number of argument texts (ArgumentTexts).
    std::size_t ArgumentCount() const;
    // Adds `text` after the last argument of a number-form Exception. An
    // empty text, which would end the list, and the message form are left
    // as they are.
    void AddArgument(const std::wstring& text);

    std::int32_t ErrorNumber = 0;
    std::wstring Message;
    // The placeholder texts as one run: each followed by a NUL, one more NUL
    // after the last. Empty (no sequence at all) in the message form.
    std::wstring Arguments;
};

// The number-form Exception of this system about one file: `number` with
// `file` as [2] and, when `second` is not empty, `second` (its backup, in
// practice) as [3]. A message about the file alone has no [3].
Exception FileFailure(std::int32_t number, const std::wstring& file,
                      const std::wstring& second = std::wstring());

// The argument texts of an argument sequence, up to the first empty one,
// which ends the list. An empty sequence (none at all) gives no texts.
std::vector<std::wstring> ArgumentTexts(const std::wstring& arguments);

}  // namespace morvane
