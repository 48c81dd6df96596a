// A whole-file rule: it creates a missing file, appends to a file or replaces
// a file's whole text with its Text.
#pragma once

#include "backup/FileEntry.h"
#include "model/UpdateRule.h"
#include "textfile/TextEncoding.h"

#include <string>

namespace morvane {

class ContentRule : public UpdateRule {
  public:
    ContentRule(std::wstring setKey, std::int32_t options, std::int32_t order, std::wstring text,
                std::int32_t fileEncoding)
        : UpdateRule(std::move(setKey), options, order),
          Text(std::move(text)),
          FileEncoding(fileEncoding) {}

    RuleAsKind AsKind() const override { return this; }

    // `existed`: whether the file was there when its update began, as the
    // pass found it (the rule does not look again). An existing file: with
    // AppendText, Text is appended to `text`; else with ReplaceContent,
    // `text` becomes Text; else nothing. A missing file with CreateIfMissing:
    // `text` becomes Text and the entry's Encoding the one FileEncoding
    // selects; else nothing. Always true.
    bool Apply(FileEntry& entry, bool existed, std::wstring& text) const;

    // Column FindPattern (the column ReplacePattern is not read for this kind).
    std::wstring Text;
    // Column FileEncoding: the encoding of a file this rule creates.
    std::int32_t FileEncoding = 0;
};

// The encoding of a file created by a ContentRule with `fileEncoding`, one
// of FileEncodingValue's; any other value gives Utf8Bom.
TextEncoding CreatedFileEncoding(std::int32_t fileEncoding);

}  // namespace morvane
