#include "model/ContentRule.h"

namespace morvane {

bool ContentRule::Apply(FileEntry& entry, bool existed, std::wstring& text) const {
    if (existed) {
        if ((Options & RuleOption::AppendText) != 0) {
            text += Text;
        } else if ((Options & RuleOption::ReplaceContent) != 0) {
            text = Text;
        }
    } else if ((Options & RuleOption::CreateIfMissing) != 0) {
        text = Text;
        entry.Encoding = CreatedFileEncoding(FileEncoding);
    }
    return true;
}

TextEncoding CreatedFileEncoding(std::int32_t fileEncoding) {
    switch (fileEncoding) {
        case FileEncodingValue::Ansi:
            return TextEncoding::Ansi;
        case FileEncodingValue::Utf16LeBom:
            return TextEncoding::Utf16LeBom;
        default:
            return TextEncoding::Utf8Bom;
    }
}

}  // namespace morvane
