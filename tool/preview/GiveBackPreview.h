// What a removal of the product would give back on this machine: for each
// file of the give-back store whose set the removal gives back, the
// decision the uninstall would take (giveback/GiveBackDecision.h), made from
// the same reads of the file and its kept original. Nothing is written: the
// files, their kept originals and the store stay as they are.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "errors/Exception.h"
#include "giveback/GiveBackDecision.h"
#include "model/TxtManager.h"

namespace morvane::tool {

// One file's give-back as the removal would do it.
struct GiveBackPreviewed {
    std::wstring setKey;
    std::wstring path;  // as the store names it
    GiveBackOutcome outcome = GiveBackOutcome::Missing;
    // Original and Merged: the file's text now and the text it would get,
    // and the encoding it is written in.
    std::wstring before;
    std::wstring after;
    TextEncoding encoding = TextEncoding::Ansi;
    // Conflict: where its original would be written beside it.
    std::wstring beside;
    // What the uninstall would report as the file's failure: it could not be
    // read or checked (its outcome then means nothing), or OriginalNotKept.
    std::optional<Exception> failure;
};

// What the removal would give back of the files of `manager`'s sets (those it
// gives back; their Directory and rules as the removal formats them), read
// from the product's store (`manager.ProductCode`), each file and kept
// original looked up below `target` by drive root when it is not empty
// (DriveRootMap.h), else where the store names it. Set by set in the
// manager's order, each set's files in the store's order. `whole` becomes
// false when the store could not be read whole.
std::vector<GiveBackPreviewed> PreviewGiveBacks(const TxtManager& manager,
                                                const std::wstring& target, bool& whole);

}  // namespace morvane::tool
