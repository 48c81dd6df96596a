#include "update/TextBeforeRules.h"

#include "textfile/TextFileReader.h"

namespace morvane {

TextBeforeRules::TextBeforeRules(const std::wstring& text, std::size_t copyLimit, std::wstring room)
    : length_(text.size()), copied_(text.size() <= copyLimit), copy_(std::move(room)) {
    if (copied_) {
        copy_.assign(text);
    } else {
        copy_.clear();
    }
}

bool TextBeforeRules::Unchanged(const std::wstring& text, const HeldFile& file,
                                TextEncoding encoding, bool& readable) const {
    readable = true;
    if (text.size() != length_) return false;
    if (copied_) return text == copy_;
    readable = false;
    if (!file.Rewind()) return false;
    return FileHoldsText(file.Handle(), encoding, text, readable);
}

}  // namespace morvane

namespace morvane {

bool TextBeforeRules::Unchanged(const std::wstring& text, const std::wstring& path,
                                TextEncoding encoding, bool& readable) const {
    readable = true;
    if (text.size() != length_) return false;
    if (copied_) return text == copy_;
    return FileHoldsText(path, encoding, text, readable);
}

}  // namespace morvane
