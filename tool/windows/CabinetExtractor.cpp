#include "windows/CabinetExtractor.h"

#include <windows.h>
// After windows.h: the cabinet API's types rest on it.
#include <fcntl.h>
#include <fdi.h>

#include <cstdlib>

#include "filesystem/FileHandle.h"
#include "handles/UniqueHandle.h"

namespace morvane::tool {
namespace {

// An FDI context from FDICreate, ended with FDIDestroy.
struct FdiTraits {
    using Value = HFDI;
    static Value Invalid() { return nullptr; }
    static void Close(Value fdi) { FDIDestroy(fdi); }
};
using FdiHandle = UniqueHandle<FdiTraits>;

// FDI works with C-runtime-like callbacks over integer handles; these map
// them to Win32 file handles.
FNALLOC(Allocate) { return std::malloc(cb); }
FNFREE(Release) { std::free(pv); }

// A handle handed to FDI is FDI's until it gives it back to CloseFile or
// with fdintCLOSE_FILE_INFO; -1 tells it that none could be opened.
INT_PTR HandOver(FileHandle file) { return file ? reinterpret_cast<INT_PTR>(file.Release()) : -1; }

// Closes a handle FDI gives back: a file written through it is complete
// only when the close succeeds, so the result counts (the owner's close
// would drop it).
bool CloseHandedOver(INT_PTR handle) { return CloseHandle(reinterpret_cast<HANDLE>(handle)); }

FNOPEN(OpenCabinet) {
    const bool write = (oflag & (_O_WRONLY | _O_RDWR)) != 0;
    (void)pmode;
    return HandOver(FileHandle(CreateFileA(
        pszFile, write ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ, nullptr,
        (oflag & _O_CREAT) != 0 ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)));
}

FNREAD(ReadFileChunk) {
    DWORD done = 0;
    if (!ReadFile(reinterpret_cast<HANDLE>(hf), pv, cb, &done, nullptr))
        return static_cast<UINT>(-1);
    return done;
}

FNWRITE(WriteFileChunk) {
    DWORD done = 0;
    if (!WriteFile(reinterpret_cast<HANDLE>(hf), pv, cb, &done, nullptr))
        return static_cast<UINT>(-1);
    return done;
}

FNCLOSE(CloseFile) { return CloseHandedOver(hf) ? 0 : -1; }

FNSEEK(SeekFile) {
    const DWORD method = seektype == SEEK_CUR   ? FILE_CURRENT
                         : seektype == SEEK_END ? FILE_END
                                                : FILE_BEGIN;
    const DWORD position = SetFilePointer(reinterpret_cast<HANDLE>(hf), dist, nullptr, method);
    return position == INVALID_SET_FILE_POINTER ? -1 : static_cast<long>(position);
}

struct Extraction {
    const std::map<std::string, std::wstring>* targets;
    bool failed = false;
};

FNFDINOTIFY(Notify) {
    auto* extraction = static_cast<Extraction*>(pfdin->pv);
    switch (fdint) {
        case fdintCOPY_FILE: {
            const auto target = extraction->targets->find(pfdin->psz1);
            if (target == extraction->targets->end()) return 0;  // skip it
            const INT_PTR file =
                HandOver(FileHandle(CreateFileW(target->second.c_str(), GENERIC_WRITE, 0, nullptr,
                                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)));
            if (file == -1) extraction->failed = true;
            return file;
        }
        case fdintCLOSE_FILE_INFO:
            if (!CloseHandedOver(pfdin->hf)) extraction->failed = true;
            return TRUE;
        default:
            return 0;
    }
}

}  // namespace

bool ExtractCabinet(const std::wstring& cabinet,
                    const std::map<std::string, std::wstring>& targets) {
    // FDI takes the cabinet's folder and name apart, as ANSI texts.
    const std::size_t slash = cabinet.find_last_of(L'\\');
    const std::wstring folder = slash == std::wstring::npos ? L"" : cabinet.substr(0, slash + 1);
    const std::wstring name = slash == std::wstring::npos ? cabinet : cabinet.substr(slash + 1);
    const auto ansi = [](const std::wstring& text) {
        const int size =
            WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
        std::string out(size > 0 ? static_cast<std::size_t>(size) : 1u, '\0');
        if (size > 0)
            WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, &out[0], size, nullptr, nullptr);
        return out;
    };
    std::string folderText = ansi(folder);
    std::string nameText = ansi(name);

    ERF error = {};
    const FdiHandle fdi(FDICreate(Allocate, Release, OpenCabinet, ReadFileChunk, WriteFileChunk,
                                  CloseFile, SeekFile, cpuUNKNOWN, &error));
    if (!fdi) return false;
    Extraction extraction{&targets};
    const BOOL copied =
        FDICopy(fdi.Get(), &nameText[0], &folderText[0], 0, Notify, nullptr, &extraction);
    return copied && !extraction.failed;
}

}  // namespace morvane::tool
