#include "LargeFile.h"

#include "actiondata/ActionDataSchema.h"
#include "filesystem/Win32Api.h"
#include "support/ActionDataText.h"
#include "BenchHost.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace morvane::bench {
namespace {

const wchar_t* const kProductCode = L"{0B6F4C2E-7D1A-4E8B-9C3F-2A5D6E7F8091}";
const wchar_t* const kToken = L"@@HOST@@";

// The two rules the file is updated by, one pass each: a replacement as long
// as the token, and a longer one, which makes the text grow.
const wchar_t* const kReplacements[] = {L"srv01.ex", L"srv01.example.com"};

// The XML document's head and tail, around one element a line whose value
// attribute both of its rules change from kXmlOld to kXmlNew.
const wchar_t* const kXmlHead =
    L"<?xml version=\"1.0\"?>\r\n<configuration>\r\n  <appSettings>\r\n";
const wchar_t* const kXmlTail = L"  </appSettings>\r\n</configuration>\r\n";
const wchar_t* const kXmlOld = L"old";
const wchar_t* const kXmlNew = L"new";

// Line n of the file, with the token every fourth line; every line has a
// Latin-1 letter, so that ANSI (Windows-1252) holds it and UTF-8 without a
// mark is told from ANSI.
std::wstring Line(std::uint64_t n, const wchar_t* replacement) {
    const std::wstring number = std::to_wstring(n);
    if (n % 4 == 0) {
        return L"entry " + number + L" = caf\u00e9 au lait on " +
               (replacement != nullptr ? replacement : kToken) + L", pr\u00eat\r\n";
    }
    return L"entry " + number + L" = d\u00e9j\u00e0 vu, na\u00efve\r\n";
}

// Element n of the XML document, its value as the rules leave it or not.
std::wstring XmlLine(std::uint64_t n, bool changed) {
    return L"    <add key=\"k" + std::to_wstring(n) + L"\" value=\"" +
           (changed ? kXmlNew : kXmlOld) + L"\" note=\"caf\u00e9\"/>\r\n";
}

// A run of the pass over the file: the rule, and what the run is called.
struct LargeRun {
    const char* name;
    test::RuleRow rule;
    int replacement;  // which of Generated::replacedHash the run must give
};

std::vector<LargeRun> RunsOf(const LargeFileShape& shape) {
    if (shape.xml) {
        const std::wstring oldValue = std::wstring(L"value=\"") + kXmlOld + L"\"";
        const std::wstring newValue = std::wstring(L"value=\"") + kXmlNew + L"\"";
        return {{"literal rule", {L"Large", oldValue, newValue, 0, 1, 0}, 0},
                {"XML path rule, the same change",
                 {L"Large", L"/configuration/appSettings/add/@value", kXmlNew, RuleOption::XmlPath,
                  1, 0},
                 0}};
    }
    return {{"replacement as long as the token", {L"Large", kToken, kReplacements[0], 0, 1, 0}, 0},
            {"longer replacement", {L"Large", kToken, kReplacements[1], 0, 1, 0}, 1}};
}

void Append(std::string& bytes, const std::wstring& text, TextEncoding encoding) {
    for (const wchar_t c : text) {
        const unsigned u = static_cast<unsigned>(c) & 0xFFFFu;
        if (encoding == TextEncoding::Utf16LeBom) {
            bytes += static_cast<char>(u & 0xFF);
            bytes += static_cast<char>(u >> 8);
        } else if (encoding == TextEncoding::Ansi || u < 0x80) {
            bytes += static_cast<char>(u);  // Latin-1 letters are 1252's own
        } else {
            bytes += static_cast<char>(0xC0 | (u >> 6));
            bytes += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
}

// FNV-1a over a stream of bytes.
struct Hash {
    std::uint64_t value = 1469598103934665603ull;
    void Add(const std::string& bytes) {
        for (const char c : bytes) {
            value = (value ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        }
    }
};

struct Generated {
    std::uint64_t bytes = 0;
    std::uint64_t originalHash = 0;
    std::uint64_t replacedHash[2] = {};  // after each of kReplacements
};

// Writes the file and answers its size and the hashes of its bytes as they
// are and as the rule should leave them.
bool Generate(const std::wstring& path, const LargeFileShape& shape, Generated& out) {
    std::ofstream file(HostPath(path), std::ios::binary | std::ios::trunc);
    if (!file) return false;
    const std::uint64_t wanted = shape.megabytes * 1000000;
    Hash original;
    Hash replaced[2];
    std::string piece;
    std::string replacedPiece[2];
    if (shape.encoding == TextEncoding::Utf16LeBom) piece = "\xFF\xFE";
    replacedPiece[0] = replacedPiece[1] = piece;
    const auto flush = [&] {
        file.write(piece.data(), static_cast<std::streamsize>(piece.size()));
        out.bytes += piece.size();
        original.Add(piece);
        piece.clear();
        for (int i = 0; i < 2; ++i) {
            replaced[i].Add(replacedPiece[i]);
            replacedPiece[i].clear();
        }
    };
    const auto appendToAll = [&](const std::wstring& text) {
        Append(piece, text, shape.encoding);
        for (int i = 0; i < 2; ++i) Append(replacedPiece[i], text, shape.encoding);
    };
    if (shape.xml) appendToAll(kXmlHead);
    for (std::uint64_t n = 0; out.bytes + piece.size() < wanted; ++n) {
        if (shape.xml) {
            Append(piece, XmlLine(n, false), shape.encoding);
            for (int i = 0; i < 2; ++i) Append(replacedPiece[i], XmlLine(n, true), shape.encoding);
        } else {
            Append(piece, Line(n, nullptr), shape.encoding);
            for (int i = 0; i < 2; ++i) {
                Append(replacedPiece[i], Line(n, kReplacements[i]), shape.encoding);
            }
        }
        if (piece.size() >= (1u << 20)) flush();
    }
    if (shape.xml) appendToAll(kXmlTail);
    flush();
    out.originalHash = original.value;
    for (int i = 0; i < 2; ++i) out.replacedHash[i] = replaced[i].value;
    return static_cast<bool>(file.flush());
}

std::uint64_t HashOfFile(const std::wstring& path) {
    std::ifstream file(HostPath(path), std::ios::binary);
    Hash hash;
    std::string piece(1u << 20, '\0');
    while (file.read(&piece[0], static_cast<std::streamsize>(piece.size())) || file.gcount() > 0) {
        piece.resize(static_cast<std::size_t>(file.gcount()));
        hash.Add(piece);
        piece.resize(1u << 20);
    }
    return hash.value;
}

const char* NameOf(TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Ansi:
            return "ANSI";
        case TextEncoding::Utf16LeBom:
            return "UTF-16 LE with BOM";
        default:
            return "UTF-8";
    }
}

double Megabytes(std::uint64_t bytes) { return static_cast<double>(bytes) / 1e6; }

// Seconds a plain copy of the file beside it takes, through the platform's
// own copy (the copy is deleted again); negative when it fails.
double SecondsToCopy(const std::wstring& path) {
    const std::wstring copy = path + L".copy";
    const auto start = std::chrono::steady_clock::now();
    const bool copied = CopyFileW(path.c_str(), copy.c_str(), TRUE) != FALSE;
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    DeleteFileW(copy.c_str());
    return copied ? seconds : -1.0;
}

}  // namespace

int RunLargeFile(const LargeFileShape& shape) {
    const std::wstring root = PrepareRoot();
    const std::wstring name = shape.xml ? L"large.config" : L"large.ini";
    const std::wstring path = root + name;
    Generated generated;
    if (!Generate(path, shape, generated)) {
        std::printf("morvane_bench: cannot write %s\n", HostPath(path).string().c_str());
        RemoveRoot();
        return 1;
    }
    const std::uint64_t limit = 4 * generated.bytes + 64000000ull;
    if (shape.xml) {
        std::printf(
            "one %s XML document of %.1f MB, an attribute of every element changed by a "
            "literal rule, then by a path rule\n",
            NameOf(shape.encoding), Megabytes(generated.bytes));
    } else {
        std::printf(
            "one %s file of %.1f MB, a literal rule replacing a token on every fourth line\n",
            NameOf(shape.encoding), Megabytes(generated.bytes));
    }
    std::printf("%-48s %10.1f MB\n", "peak working set before the passes",
                Megabytes(PeakWorkingSetBytes()));
    const double copySeconds = SecondsToCopy(path);
    std::printf("plain copy of the file: %.2f s\n", copySeconds);
    bool sound = true;
    for (const LargeRun& run : RunsOf(shape)) {
        const std::wstring data =
            test::ActionDataText({{L"Large", name, L"", root, 0}}, {run.rule}, kProductCode);
        int messages = 0;
        const auto start = std::chrono::steady_clock::now();
        const unsigned result = UpdatePass(data, messages);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const std::uint64_t peak = PeakWorkingSetBytes();
        const bool updated = HashOfFile(path) == generated.replacedHash[run.replacement];
        RollbackPass(data, kProductCode);
        const bool restored = HashOfFile(path) == generated.originalHash;
        std::printf("%s: pass %.2f s", run.name, seconds);
        if (copySeconds > 0) std::printf(" (%.2f x the copy)", seconds / copySeconds);
        std::printf(", result %u", result);
        if (messages >= 0) std::printf(", %d messages", messages);
        std::printf("; every byte as expected: %s; rolled back: %s\n", updated ? "yes" : "NO",
                    restored ? "yes" : "NO");
        std::printf("%-48s %10.1f MB  (%.2f x the file; limit 4 x + 64 MB: %.1f MB%s)\n",
                    "  peak working set so far", Megabytes(peak),
                    static_cast<double>(peak) / static_cast<double>(generated.bytes),
                    Megabytes(limit), peak <= limit ? "" : ", OVER");
        sound = sound && result == 0 && messages <= 0 && updated && restored;
    }
    RemoveRoot();
    if (!sound) std::printf("morvane_bench: the pass did not update the large file as it should\n");
    return sound ? 0 : 1;
}

}  // namespace morvane::bench
