/*
 * Applies a rule to a file's text in memory; writing the result is left to the caller.
 */
#include "ContentRule.h"

#include "filesystem/DirectoryEnumeration.h"

namespace morvane {

bool ContentRule::Apply(FileEntry& entry, std::wstring& text) const {
    if (PathExists(entry.Path)) {
        // AppendText wins when both bits are set: options 0xC0 append and never replace.
        if ((Options & RuleOption::AppendText) != 0) {
            text += Text;
        } else if ((Options & RuleOption::ReplaceContent) != 0) {
            text = Text;
        }
    } else if ((Options & RuleOption::CreateIfMissing) != 0) {
        text = Text;
        // An existing file keeps the encoding already in entry.
        entry.Encoding = CreatedFileEncoding(FileEncoding);
    }
    return true;
}

TextEncoding CreatedFileEncoding(std::int32_t fileEncoding) {
    switch (fileEncoding) {
        case 0:
            return TextEncoding::Ansi;
        case 2:
            return TextEncoding::Utf16LeBom;
        default:
            return TextEncoding::Utf8Bom;
    }
}

}  // namespace morvane
