#include "filesystem/NewFile.h"

#include "filesystem/HandleAttributes.h"

namespace morvane {

Creation CreateNewFile(const std::wstring& path, const std::wstring& leadsTo, DWORD access,
                       FileHandle& file, FileIdentity* made) {
    file = FileHandle(::CreateFileW(path.c_str(), access | DELETE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsValid()) {
        const DWORD error = ::GetLastError();
        return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? Creation::NameTaken
                                                                           : Creation::Failed;
    }
    LinkCheck where = LinkCheck::Unknown;
    bool identified = true;
    try {
        FileFacts facts;
        where = HandleIsTheFile(file.Get(), leadsTo, facts, FactsAsked::SizeAndLinks);
        // Which file was made is asked only where it is kept: a file whose
        // identity cannot be told is not kept either.
        if (where == LinkCheck::NoLink && made != nullptr) {
            identified = IdentityOf(file.Get(), *made);
        }
    } catch (...) {
        // What was made goes with the check that raised.
        DiscardNewFile(file);
        throw;
    }
    if (where == LinkCheck::NoLink && identified) return Creation::Created;
    if (where == LinkCheck::NoLink) {
        DiscardNewFile(file);
        return Creation::Failed;
    }
    DiscardNewFile(file);
    return Creation::MadeElsewhere;
}

bool DiscardNewFile(FileHandle& file) {
    if (!file.IsValid()) return true;
    // A file whose attributes were already set may be read-only, which
    // refuses its deletion.
    SetAttributesOf(file.Get(), FILE_ATTRIBUTE_NORMAL);
    FILE_DISPOSITION_INFO disposition{TRUE};
    const bool doomed = ::SetFileInformationByHandle(file.Get(), FileDispositionInfo, &disposition,
                                                     sizeof disposition) != FALSE;
    file = FileHandle();
    return doomed;
}

}  // namespace morvane
