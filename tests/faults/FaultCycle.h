// One copy of a tree of files in a folder of its own, with the three deferred
// actions run on it as the installer runs them, and what each action logged:
// the unit of work of the fault matrices. Header only: the folder's other
// files are the matrices, which build natively only.
#pragma once

#include "actions/DeferredActions.h"

#include "standin/DriveMap.h"
#include "standin/Faults.h"
#include "standin/MsiControl.h"
#include "standin/RegistryControl.h"
#include "support/TestRegistry.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace morvane::faults {

namespace fs = std::filesystem;

// Files by their path below the cycle's folder ('/' separated), with bytes.
using Tree = std::map<std::string, std::string>;

inline const wchar_t* const kProduct = L"{3C2B1A09-8F7E-4D6C-5B4A-392817160504}";

// What every cycle of a matrix starts from: the files, the names of those
// that are read-only, and the action data over the cycle's folder.
struct CycleTemplate {
    Tree files;
    std::set<std::string> readOnly;
    std::function<std::wstring(const std::wstring& directory)> actionData;
    // Added to the cycle's folder, the name the action data reaches it by
    // when that is not its own (a link beside it that actionData makes),
    // and so the name the update gives its files.
    std::wstring reachedAs;
    // The update's action: the export, or one that runs its work with
    // other limits.
    UINT(__stdcall* update)(MSIHANDLE) = OnMorvaneConfig;
};

inline std::string Utf16(const std::wstring& text, bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const wchar_t unit : text) {
        const char low = static_cast<char>(unit & 0xFF);
        const char high = static_cast<char>((unit >> 8) & 0xFF);
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

inline bool IsBackup(const std::string& name) {
    return name.size() > 5 && name.compare(name.size() - 5, 5, ".back") == 0;
}

inline std::wstring Folded(std::wstring text) {
    for (wchar_t& c : text) c = standin::UpperUnit(c);
    return text;
}

class Cycle {
  public:
    Cycle(const std::wstring& baseDirectory, int number, const CycleTemplate& from)
        : directory_(baseDirectory + L"c" + std::to_wstring(number)),
          reachedAs_(directory_ + from.reachedAs),
          host_(standin::HostPathOf(directory_)),
          actionData_(from.actionData(directory_)),
          update_(from.update) {
        for (const auto& [name, bytes] : from.files) {
            const fs::path path = host_ / name;
            fs::create_directories(path.parent_path());
            std::ofstream(path, std::ios::binary) << bytes;
            if (from.readOnly.count(name) != 0) {
                fs::permissions(
                    path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
            }
        }
    }
    ~Cycle() {
        std::error_code ec;
        // A read-only file in a folder goes with it; nothing else stops it.
        fs::remove_all(host_, ec);
    }
    Cycle(const Cycle&) = delete;
    Cycle& operator=(const Cycle&) = delete;

    // The update's result: 0, or 1603 when the action failed.
    UINT Update() { return Run(standin::ScriptActionKind::Deferred, update_); }
    void Rollback() { Run(standin::ScriptActionKind::Rollback, OnMorvaneRollback); }
    void Commit() { Run(standin::ScriptActionKind::Commit, OnMorvaneCommit); }

    Tree Files() const {
        Tree files;
        for (const auto& entry : fs::recursive_directory_iterator(host_)) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            files[NameOf(entry.path())] =
                std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return files;
    }

    // The files (backups left out) that are read-only, as the stand-in
    // tells it: its owner may not write them.
    std::set<std::string> ReadOnlyFiles() const {
        std::set<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(host_)) {
            if (!entry.is_regular_file()) continue;
            const std::string name = NameOf(entry.path());
            struct stat st;
            if (IsBackup(name) || stat(entry.path().c_str(), &st) != 0) continue;
            if ((st.st_mode & S_IWUSR) == 0) names.insert(name);
        }
        return names;
    }

    // The Windows path of a file of the tree.
    std::wstring PathOf(const std::string& name) const {
        std::wstring path = reachedAs_ + L"\\";
        for (const char c : name) path += c == '/' ? L'\\' : static_cast<wchar_t>(c);
        return path;
    }

    // The record's entries: file path (folded to lower case) to data.
    std::map<std::wstring, std::wstring> Record() const {
        std::map<std::wstring, std::wstring> entries;
        const std::wstring key = test::BackupRecordKey(kProduct);
        for (const std::wstring& name : standin::RegistryValueNames(key)) {
            standin::RegistryValue value;
            if (!standin::GetRegistryValue(key, name, value)) continue;
            std::wstring data;
            for (std::size_t i = 0; i + 1 < value.data.size(); i += 2) {
                data += static_cast<wchar_t>(value.data[i] | (value.data[i + 1] << 8));
            }
            while (!data.empty() && data.back() == L'\0') data.pop_back();
            entries[Folded(name)] = data;
        }
        return entries;
    }

    // The bytes of the file at a Windows path; false when there is none.
    static bool BytesAt(const std::wstring& path, std::string& bytes) {
        const std::string host = standin::HostPathOf(path);
        std::error_code ec;
        if (host.empty() || !fs::is_regular_file(host, ec)) return false;
        std::ifstream in(host, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return true;
    }

    // Whether an error or a warning the last action logged names `text`
    // (the lines it writes for information name every file it worked on).
    bool Logged(const std::wstring& text) const {
        const std::wstring folded = Folded(text);
        for (const standin::LoggedMessage& message : lastMessages_) {
            if (!IsFailure(message)) continue;
            for (const std::wstring& field : message.fields) {
                if (Folded(field).find(folded) != std::wstring::npos) return true;
            }
            if (Folded(message.text).find(folded) != std::wstring::npos) return true;
        }
        return false;
    }

    // Whether the last action's log names the file at the Windows path
    // `path`: by its path, or by a search pattern (a field with a wildcard)
    // of one of its folders, whose failure left the file unlisted.
    bool Names(const std::wstring& path) const {
        if (Logged(path)) return true;
        const std::wstring folded = Folded(path);
        for (const standin::LoggedMessage& message : lastMessages_) {
            if (!IsFailure(message)) continue;
            for (const std::wstring& field : message.fields) {
                if (field.find_first_of(L"*?") == std::wstring::npos) continue;
                const std::wstring folder = Folded(field.substr(0, field.rfind(L'\\') + 1));
                if (!folder.empty() && folded.compare(0, folder.size(), folder) == 0) return true;
            }
        }
        return false;
    }

    // Whether the last action logged an error or a warning.
    bool LoggedAFailure() const {
        for (const standin::LoggedMessage& message : lastMessages_) {
            if (IsFailure(message)) return true;
        }
        return false;
    }

  private:
    static bool IsFailure(const standin::LoggedMessage& message) {
        const int kind = message.type & 0xFF000000;
        return kind == INSTALLMESSAGE_ERROR || kind == INSTALLMESSAGE_WARNING;
    }

    std::string NameOf(const fs::path& path) const {
        return fs::relative(path, host_).generic_string();
    }

    UINT Run(standin::ScriptActionKind kind, UINT(__stdcall* action)(MSIHANDLE)) {
        const MSIHANDLE session = standin::CreateSession();
        standin::RunAsScriptAction(session, actionData_, kind);
        const UINT result = action(session);
        standin::ClearFaults();
        // The session stays open (sessions are not among the counted
        // handles) so that closing it is no call of the phase; the next
        // reset ends it.
        lastMessages_ = standin::MessagesOf(session);
        return result;
    }

    std::wstring directory_;
    std::wstring reachedAs_;
    fs::path host_;
    std::wstring actionData_;
    UINT(__stdcall* update_)(MSIHANDLE);
    std::vector<standin::LoggedMessage> lastMessages_;
};

}  // namespace morvane::faults
