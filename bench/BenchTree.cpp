#include "BenchTree.h"

#include "BenchHost.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

namespace fs = std::filesystem;

namespace morvane::bench {
namespace {

// splitmix64: the same numbers on every compiler and platform, which the
// standard library's distributions do not promise.
class Random {
  public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // In [0, 1).
    double Unit() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }
    std::uint64_t Below(std::uint64_t bound) { return bound == 0 ? 0 : Next() % bound; }

  private:
    std::uint64_t state_;
};

std::wstring Number(std::uint64_t n) { return std::to_wstring(n); }

// Lines of each kind of file. Every character is in Latin-1, so that the
// ANSI files (Windows-1252) hold them too, and the first line of every file
// has an accented letter, so that UTF-8 without a mark is told from ANSI.
std::wstring HeaderLine(FileKind kind) {
    switch (kind) {
        case FileKind::Literal:
            return L"; Paramètres générés pour @@HOST@@\r\n";
        case FileKind::Regex:
            return L"<?xml version=\"1.0\"?><!-- données générées -->"
                   L"<root version=\"0.9.1\" href=\"http://example.org/\">\r\n";
        case FileKind::NoMatch:
            break;
    }
    return L"Notes générées pour le banc d'essai, à relire\r\n";
}

std::wstring BodyLine(FileKind kind, std::uint64_t n, Random& random) {
    switch (kind) {
        case FileKind::Literal:
            if (n % 8 == 0) {
                return L"server." + Number(n) + L" = @@HOST@@:@@PORT@@ ; Zugang für Gerät " +
                       Number(random.Below(1000)) + L"\r\n";
            }
            if (n % 29 == 0) return L"backup." + Number(n) + L" = @@host@@ ; même hôte\r\n";
            return L"key_" + Number(n) + L" = valeur " + Number(random.Below(100000)) +
                   L", déjà vu; naïve café\r\n";
        case FileKind::Regex:
            if (n % 6 == 0) {
                return L"  <item id=\"" + Number(n) + L"\" version=\"1.0." +
                       Number(random.Below(100)) + L"\" href=\"HTTP://example.org/a/" + Number(n) +
                       L"\">Élément " + Number(n) + L"</item>\r\n";
            }
            return L"  <note n=\"" + Number(n) + L"\">Grüße aus Köln, " +
                   Number(random.Below(1000)) + L" Straßen</note>\r\n";
        case FileKind::NoMatch:
            break;
    }
    return L"Ligne " + Number(n) + L": le cœur du système reste " + Number(random.Below(1000)) +
           L" fois plus sûr que prévu.\r\n";
}

// A long text of body lines, from which each file takes a slice.
std::wstring Body(FileKind kind, std::size_t units, Random& random) {
    std::wstring body;
    body.reserve(units + 256);
    for (std::uint64_t n = 1; body.size() < units; ++n) body += BodyLine(kind, n, random);
    return body;
}

void AppendUtf8(std::string& out, const std::wstring& text) {
    for (const wchar_t c : text) {
        const auto u = static_cast<std::uint32_t>(c);
        if (u < 0x80) {
            out += static_cast<char>(u);
        } else if (u < 0x800) {
            out += static_cast<char>(0xC0 | (u >> 6));
            out += static_cast<char>(0x80 | (u & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (u >> 12));
            out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
}

std::string Encode(const std::wstring& text, TextEncoding encoding) {
    std::string out;
    switch (encoding) {
        case TextEncoding::Ansi:
            // Latin-1 text: its Windows-1252 bytes are its code units.
            out.reserve(text.size());
            for (const wchar_t c : text) out += static_cast<char>(c & 0xFF);
            break;
        case TextEncoding::Utf8Bom:
            out.append(reinterpret_cast<const char*>(kUtf8Mark), 3);
            AppendUtf8(out, text);
            break;
        case TextEncoding::Utf16LeBom:
            out.append(reinterpret_cast<const char*>(kUtf16LeMark), 2);
            out.reserve(2 + 2 * text.size());
            for (const wchar_t c : text) {
                out += static_cast<char>(c & 0xFF);
                out += static_cast<char>((c >> 8) & 0xFF);
            }
            break;
        default:
            AppendUtf8(out, text);
            break;
    }
    return out;
}

std::uint64_t Fnv1a(const std::string& bytes) {
    std::uint64_t hash = 0xCBF29CE484222325ull;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001B3ull;
    }
    return hash;
}

[[noreturn]] void Abort(const std::wstring& what, const std::wstring& path) {
    std::fprintf(stderr, "morvane_bench: cannot %ls %ls\n", what.c_str(), path.c_str());
    std::exit(2);
}

void WriteHostFile(const std::wstring& path, const std::string& bytes) {
    std::ofstream out(HostPath(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) Abort(L"write", path);
}

bool ReadHostFile(const std::wstring& path, std::string& bytes) {
    std::ifstream in(HostPath(path), std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

void MakeFolder(const std::wstring& path) {
    std::error_code ec;
    fs::create_directories(HostPath(path), ec);
    if (ec) Abort(L"create", path);
}

std::wstring FolderName(int index, int filesPerFolder) {
    wchar_t name[16];
    std::swprintf(name, 16, L"d%03d\\", index / filesPerFolder);
    return name;
}

std::wstring FileName(int index, FileKind kind) {
    static const wchar_t* const kExtension[] = {L"ini", L"xml", L"txt"};
    wchar_t name[32];
    std::swprintf(name, 32, L"f%05d.%ls", index, kExtension[static_cast<int>(kind)]);
    return name;
}

// Two of five files get literal rules, two regular expressions, one none;
// the encodings take turns within each kind.
FileKind KindOf(int index) {
    const int k = index % 5;
    return k < 2 ? FileKind::Literal : k < 4 ? FileKind::Regex : FileKind::NoMatch;
}

TextEncoding EncodingOf(int index) {
    static const TextEncoding kEncodings[] = {TextEncoding::Ansi, TextEncoding::Utf8Bom,
                                              TextEncoding::Utf8, TextEncoding::Utf16LeBom};
    return kEncodings[(index / 5) % 4];
}

std::size_t BytesPerUnit(TextEncoding encoding) {
    return encoding == TextEncoding::Utf16LeBom ? 2 : 1;
}

}  // namespace

BenchTree BenchTree::Generate(const std::wstring& root, const TreeShape& shape) {
    BenchTree tree;
    tree.root_ = root;
    tree.treeDirectory_ = root + L"tree\\";
    Random random(shape.seed);

    const std::size_t maxUnits = static_cast<std::size_t>(shape.maxBytes);
    const std::wstring bodies[] = {Body(FileKind::Literal, 2 * maxUnits, random),
                                   Body(FileKind::Regex, 2 * maxUnits, random),
                                   Body(FileKind::NoMatch, 2 * maxUnits, random)};
    const double ratio = static_cast<double>(shape.maxBytes) / static_cast<double>(shape.minBytes);

    for (int i = 0; i < shape.files; ++i) {
        const std::wstring folder = FolderName(i, shape.filesPerFolder);
        if (i % shape.filesPerFolder == 0) {
            MakeFolder(tree.treeDirectory_ + folder);
            MakeFolder(root + L"copy\\" + folder);
        }
        BenchFile file;
        file.kind = KindOf(i);
        file.encoding = EncodingOf(i);
        file.path = tree.treeDirectory_ + folder + FileName(i, file.kind);
        file.copyPath = root + L"copy\\" + folder + FileName(i, file.kind);

        const auto target = static_cast<std::size_t>(static_cast<double>(shape.minBytes) *
                                                     std::pow(ratio, random.Unit()));
        const std::wstring& body = bodies[static_cast<int>(file.kind)];
        std::wstring text = HeaderLine(file.kind);
        const std::size_t units = std::max<std::size_t>(target / BytesPerUnit(file.encoding), 1);
        std::size_t start = body.find(L'\n', random.Below(maxUnits));
        start = start == std::wstring::npos ? 0 : start + 1;
        if (units > text.size()) text.append(body, start, units - text.size());
        if (file.kind == FileKind::Regex) {
            // Whole lines and a closed root: a well-formed document, which
            // the path rules' rows read as well as the expressions do.
            const std::size_t lineEnd = text.rfind(L'\n');
            text.resize(lineEnd == std::wstring::npos ? text.size() : lineEnd + 1);
            text += L"</root>\r\n";
        }

        const std::string bytes = Encode(text, file.encoding);
        WriteHostFile(file.path, bytes);
        file.bytes = bytes.size();
        file.hash = Fnv1a(bytes);
        tree.files_.push_back(std::move(file));
    }
    return tree;
}

std::uint64_t BenchTree::TotalBytes() const {
    std::uint64_t total = 0;
    for (const BenchFile& file : files_) total += file.bytes;
    return total;
}

int BenchTree::CountOf(FileKind kind) const {
    int count = 0;
    for (const BenchFile& file : files_) count += file.kind == kind ? 1 : 0;
    return count;
}

std::uint64_t BenchTree::BytesOf(TextEncoding encoding) const {
    std::uint64_t total = 0;
    for (const BenchFile& file : files_) total += file.encoding == encoding ? file.bytes : 0;
    return total;
}

std::uint64_t BenchTree::BytesOfKind(FileKind kind) const {
    std::uint64_t total = 0;
    for (const BenchFile& file : files_) total += file.kind == kind ? file.bytes : 0;
    return total;
}

int BenchTree::CountChanged() const {
    int changed = 0;
    std::string bytes;
    for (const BenchFile& file : files_) {
        if (!ReadHostFile(file.path, bytes) || Fnv1a(bytes) != file.hash) ++changed;
    }
    return changed;
}

int BenchTree::CountFilesInTree() const {
    int count = 0;
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(HostPath(treeDirectory_), ec)) {
        if (entry.is_regular_file()) ++count;
    }
    return count;
}

void BenchTree::RemoveCopies() const {
    for (const BenchFile& file : files_) {
        std::error_code ec;
        fs::remove(HostPath(file.copyPath), ec);
    }
}

}  // namespace morvane::bench
