// The update pass against a plain copy of the same bytes: generates a tree of
// text files, copies it twice as yardsticks (CopyFileW of each file; each
// file read whole and written whole), runs the update pass over it and rolls
// it back, and prints files per second and MB per second of each. Checks on
// the way that the pass changed exactly the files it should and that the
// rollback gave every byte back.
//
//   morvane_bench [--files N] [--min-kib K] [--max-kib K] [--rounds R] [--seed S]
//   morvane_bench --large-mb M [--large-encoding ansi|utf8|utf16] [--large-xml]
#include "BenchHost.h"
#include "BenchTree.h"
#include "LargeFile.h"
#include "PlainCopy.h"

#include "matcher/EngineCounts.h"
#include "model/FileSet.h"
#include "model/UpdateRule.h"
#include "support/ActionDataText.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace morvane::bench {
namespace {

const wchar_t* const kProductCode = L"{6D0B7E53-2C8F-4E59-9B1A-5F0C1D2E3A47}";

struct Arguments {
    TreeShape shape;
    int rounds = 1;
    bool bySet = false;
    // Files in one folder for the rows of the cost per file.
    std::vector<int> folderSizes = {100, 1000, 10000};
    // Only those rows, of the sizes --folder named.
    bool foldersOnly = false;
    // With a size, one large file instead of the tree.
    LargeFileShape large;
    bool largeFile = false;
};

[[noreturn]] void Usage(const char* problem) {
    if (problem != nullptr) std::fprintf(stderr, "morvane_bench: %s\n", problem);
    std::fprintf(
        stderr,
        "usage: morvane_bench [--files N] [--min-kib K] [--max-kib K] [--rounds R] "
        "[--seed S] [--by-set] [--no-folders]\n"
        "       morvane_bench --folder N [--folder N ...] [--rounds R] [--seed S]\n"
        "       morvane_bench --large-mb M [--large-encoding ansi|utf8|utf16] [--large-xml]\n"
        "  defaults: 2000 files of 4 to 64 KiB, 1 round, seed 1\n"
        "  --by-set: accepted for older scripts; the parts of the tree are always timed\n"
        "  --no-folders: without the rows of 100, 1,000 and 10,000 files in one folder\n"
        "  --folder: only the row of N files in one folder (again for more rows)\n"
        "  --large-mb: instead of the tree, one file of M MB (UTF-8 unless told)\n"
        "    and the peak working set of the pass over it\n"
        "  --large-xml: that file is an XML document, changed by a literal rule and\n"
        "    by a path rule that makes the same change\n");
    std::exit(problem != nullptr ? 2 : 0);
}

long NumberArgument(const char* text, long low, long high, const char* name) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < low || value > high) {
        static std::string problem;
        problem = std::string("bad value for ") + name + ": " + text;
        Usage(problem.c_str());
    }
    return value;
}

Arguments Parse(int argc, char** argv) {
    Arguments args;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "-h" || name == "--help") Usage(nullptr);
        if (name == "--by-set") {
            args.bySet = true;
            continue;
        }
        if (name == "--large-xml") {
            args.large.xml = true;
            continue;
        }
        if (name == "--no-folders") {
            args.folderSizes.clear();
            continue;
        }
        if (i + 1 >= argc) Usage(("missing value after " + name).c_str());
        const char* value = argv[++i];
        if (name == "--files") {
            args.shape.files = static_cast<int>(NumberArgument(value, 1, 100000, "--files"));
        } else if (name == "--min-kib") {
            args.shape.minBytes = 1024 * NumberArgument(value, 1, 1 << 20, "--min-kib");
        } else if (name == "--max-kib") {
            args.shape.maxBytes = 1024 * NumberArgument(value, 1, 1 << 20, "--max-kib");
        } else if (name == "--folder") {
            if (!args.foldersOnly) args.folderSizes.clear();
            args.foldersOnly = true;
            args.folderSizes.push_back(
                static_cast<int>(NumberArgument(value, 1, 100000, "--folder")));
        } else if (name == "--rounds") {
            args.rounds = static_cast<int>(NumberArgument(value, 1, 100, "--rounds"));
        } else if (name == "--large-mb") {
            args.large.megabytes =
                static_cast<std::uint64_t>(NumberArgument(value, 1, 4095, "--large-mb"));
            args.largeFile = true;
        } else if (name == "--large-encoding") {
            const std::string encoding = value;
            if (encoding == "ansi") {
                args.large.encoding = TextEncoding::Ansi;
            } else if (encoding == "utf8") {
                args.large.encoding = TextEncoding::Utf8;
            } else if (encoding == "utf16") {
                args.large.encoding = TextEncoding::Utf16LeBom;

            } else {
                Usage(("unknown encoding " + encoding).c_str());
            }
        } else if (name == "--seed") {
            args.shape.seed =
                static_cast<std::uint32_t>(NumberArgument(value, 0, 1L << 30, "--seed"));
        } else {
            Usage(("unknown option " + name).c_str());
        }
    }
    if (args.shape.minBytes > args.shape.maxBytes) Usage("--min-kib is above --max-kib");
    return args;
}

// The three file sets, one per extension, over every subfolder of the tree,
// or only the set `onlySet` names.
std::wstring BenchActionData(const BenchTree& tree, const std::wstring& onlySet = L"",
                             std::int32_t moreSetOptions = 0) {
    const std::int32_t kRecursive = SetOption::Recursive | moreSetOptions;
    constexpr std::int32_t kRegex = RuleOption::RegularExpression;
    constexpr std::int32_t kMatchCase = RuleOption::MatchCase;
    const std::wstring dir = tree.TreeDirectory();
    const std::vector<test::SetRow> sets = {{L"BenchIni", L"*.ini", L"", dir, kRecursive},
                                            {L"BenchXml", L"*.xml", L"", dir, kRecursive},
                                            {L"BenchTxt", L"*.txt", L"", dir, kRecursive}};
    const std::vector<test::RuleRow> rules = {
        // Literal text, either case, and literal text in its case.
        {L"BenchIni", L"@@HOST@@", L"srv01.example.com", 0, 1, 0},
        {L"BenchIni", L"@@PORT@@", L"8443", kMatchCase, 2, 0},
        // A regular expression in its case, one with a group in either case.
        {L"BenchXml", L"version=\"[0-9]+\\.[0-9]+\\.[0-9]+\"", L"version=\"2.5.0\"",
         kRegex | kMatchCase, 1, 0},
        {L"BenchXml", L"http://([a-z0-9.]+)/", L"https://$1/", kRegex, 2, 0},
        // Searched for and never found.
        {L"BenchTxt", L"@@NOT-THERE@@", L"x", 0, 1, 0},
        {L"BenchTxt", L"\\bTODO\\([0-9]+\\)", L"DONE", kRegex | kMatchCase, 2, 0},
    };
    if (onlySet.empty()) return test::ActionDataText(sets, rules, kProductCode);
    std::vector<test::SetRow> someSets;
    for (const test::SetRow& set : sets) {
        if (set.key == onlySet) someSets.push_back(set);
    }
    std::vector<test::RuleRow> someRules;
    for (const test::RuleRow& rule : rules) {
        if (rule.set == onlySet) someRules.push_back(rule);
    }
    return test::ActionDataText(someSets, someRules, kProductCode);
}

double Seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Phase {
    const char* name;
    std::vector<double> seconds;

    double Median() const {
        std::vector<double> sorted = seconds;
        std::sort(sorted.begin(), sorted.end());
        const std::size_t n = sorted.size();
        return n % 2 == 1 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    }
    double Min() const { return *std::min_element(seconds.begin(), seconds.end()); }
    double Max() const { return *std::max_element(seconds.begin(), seconds.end()); }
};

double Megabytes(std::uint64_t bytes) { return static_cast<double>(bytes) / 1e6; }

void PrintTree(const BenchTree& tree, const Arguments& args) {
    const int folders = (args.shape.files + 99) / 100;
    std::printf("tree: %d files in %d folders, %.1f MB, %llu to %llu KiB each (seed %u)\n",
                args.shape.files, folders, Megabytes(tree.TotalBytes()),
                static_cast<unsigned long long>(args.shape.minBytes / 1024),
                static_cast<unsigned long long>(args.shape.maxBytes / 1024), args.shape.seed);
    std::printf(
        "  by encoding: ANSI %.1f MB, UTF-8 with BOM %.1f MB, UTF-8 %.1f MB, "
        "UTF-16 LE with BOM %.1f MB\n",
        Megabytes(tree.BytesOf(TextEncoding::Ansi)), Megabytes(tree.BytesOf(TextEncoding::Utf8Bom)),
        Megabytes(tree.BytesOf(TextEncoding::Utf8)),
        Megabytes(tree.BytesOf(TextEncoding::Utf16LeBom)));
    std::printf(
        "  by rules: %d *.ini with 2 literal rules, %d *.xml with 2 regular "
        "expressions, %d *.txt that no rule matches\n",
        tree.CountOf(FileKind::Literal), tree.CountOf(FileKind::Regex),
        tree.CountOf(FileKind::NoMatch));
}

void PrintPhases(const std::vector<Phase>& phases, const BenchTree& tree, int rounds) {
    const double files = static_cast<double>(tree.Files().size());
    const double megabytes = Megabytes(tree.TotalBytes());
    // The yardstick: every file read whole and written whole, as the pass
    // reads and writes a file.
    const double copy = phases[1].Median();
    std::printf("\n%s; MB = 10^6 bytes\n",
                rounds == 1 ? "one round" : "median of the rounds, with their range");
    std::printf("%-34s %9s %17s %9s %8s %9s\n", "", "seconds", "(min - max)", "files/s", "MB/s",
                "/ copy");
    for (const Phase& phase : phases) {
        const double median = phase.Median();
        std::printf("%-34s %9.3f  (%6.3f - %6.3f) %9.0f %8.1f %8.2fx\n", phase.name, median,
                    phase.Min(), phase.Max(), files / median, megabytes / median, median / copy);
    }
}

// The update pass over the whole tree with a message target that counts what
// it is sent (the rows above run with none under Wine): its time against the
// plain copy, and the messages and installer calls per changed file. Each
// message from a deferred action of a real installation is a call into the
// installer's process (about 0.9 ms under Wine): the count is what decides
// their cost there.
bool PrintMessages(const BenchTree& tree, const std::wstring& actionData, double copy,
                   int expectedChanged, int rounds) {
    Phase pass{"pass with a message target", {}};
    MessageTally tally;
    bool sound = true;
    for (int round = 0; round < rounds; ++round) {
        unsigned result = 0;
        pass.seconds.push_back(
            Seconds([&] { result = UpdatePassWithMessages(actionData, tally); }));
        const int changed = tree.CountChanged();
        RollbackPass(actionData, kProductCode);
        sound = sound && result == 0 && tally.errors == 0 && changed == expectedChanged &&
                tree.CountChanged() == 0;
    }
    const double perFile = expectedChanged > 0 ? 1.0 / expectedChanged : 0;
    std::printf(
        "\n%-34s %9.3f s %8.2fx copy; per changed file: %.3f ActionData, %.3f progress, "
        "%.3f information",
        pass.name, pass.Median(), pass.Median() / copy, tally.actionData * perFile,
        tally.progress * perFile, tally.info * perFile);
    if (tally.installerCalls >= 0) {
        std::printf(", %.3f installer calls", tally.installerCalls * perFile);
    }
    std::printf(" (%ld messages in all, %ld errors)\n",
                tally.actionData + tally.progress + tally.info, tally.errors);
    return sound;
}

// The *.ini set with rules of its own instead of its two.
std::wstring IniActionData(const BenchTree& tree, const std::vector<test::RuleRow>& rules) {
    const std::vector<test::SetRow> sets = {
        {L"BenchIni", L"*.ini", L"", tree.TreeDirectory(), SetOption::Recursive}};
    return test::ActionDataText(sets, rules, kProductCode);
}

std::wstring XmlActionData(const BenchTree& tree, const std::vector<test::RuleRow>& rules) {
    const std::vector<test::SetRow> sets = {
        {L"BenchXml", L"*.xml", L"", tree.TreeDirectory(), SetOption::Recursive}};
    return test::ActionDataText(sets, rules, kProductCode);
}

// Twenty rules in one set, as a product that rewrites many settings of one
// file would have them: the set's two literal rules, twelve more literals
// (seven of which match), and six regular expressions (four of which match).
std::vector<test::RuleRow> TwentyRules() {
    constexpr std::int32_t kRegex = RuleOption::RegularExpression;
    constexpr std::int32_t kMatchCase = RuleOption::MatchCase;
    constexpr std::int32_t kWholeWord = RuleOption::WholeWord;
    const struct {
        const wchar_t* find;
        const wchar_t* replace;
        std::int32_t options;
    } rules[] = {
        {L"@@HOST@@", L"srv01.example.com", 0},
        {L"@@PORT@@", L"8443", kMatchCase},
        {L"valeur", L"value", kWholeWord},
        {L"déjà vu", L"already seen", 0},
        {L"naïve café", L"plain coffee", kMatchCase},
        {L"Zugang", L"access", kMatchCase},
        {L"Gerät", L"device", 0},
        {L"même hôte", L"same host", 0},
        {L"; Paramètres", L"; Settings", kMatchCase},
        {L"@@USER@@", L"admin", 0},
        {L"@@PASSWORD@@", L"secret", kMatchCase},
        {L"@@DOMAIN@@", L"example.com", 0},
        {L"@@TIMEOUT@@", L"30", kMatchCase},
        {L"@@RETRIES@@", L"3", 0},
        {L"key_([0-9]+) = ", L"k$1=", kRegex | kMatchCase},
        {L"server\\.([0-9]+)", L"srv.$1", kRegex},
        {L"backup\\.([0-9]+) =", L"bak.$1 =", kRegex | kMatchCase},
        {L"\\bvalue ([0-9]{5})\\b", L"value=$1", kRegex},
        {L"@@[A-Z]+_[0-9]+@@", L"x", kRegex | kMatchCase},
        {L"^#include (.*)$", L"", kRegex},
    };
    std::vector<test::RuleRow> rows;
    std::int32_t order = 1;
    for (const auto& rule : rules) {
        rows.push_back({L"BenchIni", rule.find, rule.replace, rule.options, order++, 0});
    }
    return rows;
}

std::string PathCounts(const EngineCounts& engines) {
    return std::to_string(engines.literal) + " plain, " + std::to_string(engines.boost) +
           " fast (" + std::to_string(engines.lineWindow) + " by line), " +
           std::to_string(engines.stdRegex) + " standard";
}

// A pass and its rollback over part of the tree, `rounds` times, against a
// plain copy (read + write whole) of the same files: the literal rules, the
// regular expressions, the files no rule matches, and two rules alone that
// the benchmark's own sets lack (a whole-word literal, and a case-insensitive
// expression with \w+ and a group). Also which way the matcher took for how
// many replaces in one pass more, untimed, added to `engines`.
bool PrintBySet(const BenchTree& tree, int rounds, EngineCounts& engines) {
    struct Row {
        FileKind kind;
        const char* name;
        std::wstring data;
    };
    const Row rows[] = {
        {FileKind::Literal, "*.ini, 2 literal rules", BenchActionData(tree, L"BenchIni")},
        {FileKind::Regex, "*.xml, 2 regular expressions", BenchActionData(tree, L"BenchXml")},
        {FileKind::NoMatch, "*.txt, no rule matches", BenchActionData(tree, L"BenchTxt")},
        {FileKind::Literal, "*.ini, 1 whole-word literal",
         IniActionData(tree, {{L"BenchIni", L"valeur", L"value", RuleOption::WholeWord, 1, 0}})},
        {FileKind::Literal, "*.ini, 1 regex, \\w+ and a group",
         IniActionData(
             tree, {{L"BenchIni", L"key_(\\w+)", L"k_$1", RuleOption::RegularExpression, 1, 0}})},
        {FileKind::Literal, "*.ini, 20 rules in one set", IniActionData(tree, TwentyRules())},
        // One change made by an XML path rule, and the same change as a
        // literal rule, over the same files.
        {FileKind::Regex, "*.xml, 1 XML path rule",
         XmlActionData(tree,
                       {{L"BenchXml", L"/root/@version", L"2.5.0", RuleOption::XmlPath, 1, 0}})},
        {FileKind::Regex, "*.xml, the same change as a literal",
         XmlActionData(tree, {{L"BenchXml", L"version=\"0.9.1\"", L"version=\"2.5.0\"",
                               RuleOption::MatchCase | RuleOption::FirstOnly, 1, 0}})},
    };
    std::printf(
        "\nparts of the tree, %s; ratio to a plain copy (read + write whole) of the "
        "same files\n",
        rounds == 1 ? "one round" : "median of the rounds");
    std::printf("%-34s %6s %7s %8s %8s %8s %8s  %s\n", "", "files", "MB", "copy s", "pass s",
                "MB/s", "/ copy", "replaces by way in one pass");
    bool sound = true;
    for (const Row& row : rows) {
        Phase copy{"copy", {}};
        Phase pass{"pass", {}};
        for (int round = 0; round < rounds; ++round) {
            int failed = 0;
            copy.seconds.push_back(Seconds([&] { failed = ReadAndWriteFilesOf(tree, row.kind); }));
            tree.RemoveCopies();
            unsigned result = 0;
            int messages = 0;
            pass.seconds.push_back(Seconds([&] { result = UpdatePass(row.data, messages); }));
            RollbackPass(row.data, kProductCode);
            sound =
                sound && failed == 0 && result == 0 && messages <= 0 && tree.CountChanged() == 0;
        }
        const EngineCounts ways = EnginesOfPass(row.data);
        RollbackPass(row.data, kProductCode);
        engines += ways;
        const double megabytes = Megabytes(tree.BytesOfKind(row.kind));
        std::printf("%-34s %6d %7.1f %8.3f %8.3f %8.1f %7.2fx  %s\n", row.name,
                    tree.CountOf(row.kind), megabytes, copy.Median(), pass.Median(),
                    megabytes / pass.Median(), pass.Median() / copy.Median(),
                    PathCounts(ways).c_str());
    }
    return sound && tree.CountChanged() == 0;
}

// The cost of one file as a folder fills: for each count, a tree of that
// many files of 4 KiB in one folder, the whole pass and its rollback over
// it, per file. A platform that searches a folder for a name it lacks makes
// each file dearer as the folder grows.
bool PrintFolderSizes(const std::wstring& root, const Arguments& args) {
    std::printf("\nfiles of 4 KiB in one folder, %s; the whole pass and its rollback, per file\n",
                args.rounds == 1 ? "one round" : "median of the rounds");
    std::printf("%-22s %8s %8s %10s %8s %10s %8s\n", "", "copy s", "pass s", "pass ms/f", "undo s",
                "undo ms/f", "/ copy");
    bool sound = true;
    for (const int count : args.folderSizes) {
        TreeShape shape;
        shape.files = count;
        shape.filesPerFolder = count;
        shape.minBytes = 4 * 1024;
        shape.maxBytes = 4 * 1024;
        shape.seed = args.shape.seed;
        const BenchTree tree =
            BenchTree::Generate(root + L"folder" + std::to_wstring(count) + L"\\", shape);
        const std::wstring data = BenchActionData(tree);
        const int expectedChanged = tree.CountOf(FileKind::Literal) + tree.CountOf(FileKind::Regex);
        Phase copy{"copy", {}};
        Phase pass{"pass", {}};
        Phase undo{"rollback", {}};
        for (int round = 0; round < args.rounds; ++round) {
            int failed = 0;
            copy.seconds.push_back(Seconds([&] { failed = ReadAndWriteEveryFile(tree); }));
            tree.RemoveCopies();
            unsigned result = 0;
            int messages = 0;
            pass.seconds.push_back(Seconds([&] { result = UpdatePass(data, messages); }));
            const int changed = tree.CountChanged();
            undo.seconds.push_back(Seconds([&] { RollbackPass(data, kProductCode); }));
            sound = sound && failed == 0 && result == 0 && messages <= 0 &&
                    changed == expectedChanged && tree.CountChanged() == 0 &&
                    tree.CountFilesInTree() == count;
        }
        const std::string name = std::to_string(count) + " files";
        const double files = static_cast<double>(count);
        std::printf("%-22s %8.3f %8.3f %10.3f %8.3f %10.3f %7.2fx\n", name.c_str(), copy.Median(),
                    pass.Median(), 1000 * pass.Median() / files, undo.Median(),
                    1000 * undo.Median() / files, pass.Median() / copy.Median());
    }
    return sound;
}

}  // namespace

int Main(int argc, char** argv) {
    const Arguments args = Parse(argc, argv);
    std::printf("morvane_bench: %s\n", BuildDescription());
    if (BuiltWithSanitizers()) {
        std::printf(
            "  note: built with AddressSanitizer and UBSan; configure a build with "
            "-DMORVANE_SANITIZE=OFF for figures that mean something\n");
    }

    if (args.largeFile) return RunLargeFile(args.large);

    const std::wstring root = PrepareRoot();
    if (args.foldersOnly) {
        const bool sound = PrintFolderSizes(root, args);
        RemoveRoot();
        return sound ? 0 : 1;
    }
    const BenchTree tree = BenchTree::Generate(root, args.shape);
    PrintTree(tree, args);
    const std::wstring actionData = BenchActionData(tree);
    const int expectedChanged = tree.CountOf(FileKind::Literal) + tree.CountOf(FileKind::Regex);
    const int fileCount = static_cast<int>(tree.Files().size());

    std::vector<Phase> phases = {{"plain copy (CopyFileW)", {}},
                                 {"plain copy (read + write whole)", {}},
                                 {UpdatePassName(), {}},
                                 {RollbackPassName(), {}},
                                 {"update pass, GiveBackOnUninstall", {}}};
    // The same sets keeping what the uninstall needs to give each file back:
    // the original's backup past commit and two hashes of bytes in memory.
    const std::wstring giveBackData =
        BenchActionData(tree, L"", SetOption::ApplyOnInstall | SetOption::GiveBackOnUninstall);
    bool sound = true;
    std::vector<std::uint64_t> passFaults;
    for (int round = 1; round <= args.rounds; ++round) {
        int failedCopies = 0;
        phases[0].seconds.push_back(Seconds([&] { failedCopies += CopyEveryFile(tree); }));
        tree.RemoveCopies();
        phases[1].seconds.push_back(Seconds([&] { failedCopies += ReadAndWriteEveryFile(tree); }));
        tree.RemoveCopies();

        unsigned result = 0;
        int messages = 0;
        const std::uint64_t faultsBefore = PageFaults();
        phases[2].seconds.push_back(Seconds([&] { result = UpdatePass(actionData, messages); }));
        passFaults.push_back(PageFaults() - faultsBefore);
        const int changed = tree.CountChanged();
        const int withBackups = tree.CountFilesInTree();

        phases[3].seconds.push_back(Seconds([&] { RollbackPass(actionData, kProductCode); }));
        const int differing = tree.CountChanged();
        const int left = tree.CountFilesInTree();

        unsigned keptResult = 0;
        int keptMessages = 0;
        phases[4].seconds.push_back(
            Seconds([&] { keptResult = UpdatePass(giveBackData, keptMessages); }));
        const int keptChanged = tree.CountChanged();
        RollbackPass(giveBackData, kProductCode);
        sound = sound && keptResult == 0 && keptMessages <= 0 && keptChanged == expectedChanged &&
                tree.CountChanged() == 0 && tree.CountFilesInTree() == fileCount;

        std::printf("round %d: pass result %u, %d of %d files changed (%d expected), %d backups",
                    round, result, changed, fileCount, expectedChanged, withBackups - fileCount);
        if (messages >= 0) std::printf(", %d errors reported", messages);
        std::printf("; after rollback %d files differ, %d backups left\n", differing,
                    left - fileCount);
        if (failedCopies != 0) std::printf("  %d plain copies failed\n", failedCopies);
        sound = sound && result == 0 && messages <= 0 && changed == expectedChanged &&
                withBackups - fileCount == expectedChanged && differing == 0 && left == fileCount &&
                failedCopies == 0;
    }

    PrintPhases(phases, tree, args.rounds);
    std::printf("%-34s %8.2fx the pass without it\n", "GiveBackOnUninstall",
                phases[4].Median() / phases[2].Median());
    std::sort(passFaults.begin(), passFaults.end());
    const std::uint64_t faults = passFaults[passFaults.size() / 2];
    if (faults == 0) {
        // Wine leaves the count at 0; perf stat -e minor-faults tells it.
        std::printf("%-34s not told by the system\n", "page faults of the pass");
    } else {
        std::printf("%-34s %9.1f per changed file (median of the rounds)\n",
                    "page faults of the pass",
                    static_cast<double>(faults) / std::max(1, expectedChanged));
    }
    sound =
        PrintMessages(tree, actionData, phases[1].Median(), expectedChanged, args.rounds) && sound;
    std::uint64_t largest = 0;
    for (const BenchFile& file : tree.Files()) largest = std::max(largest, file.bytes);
    std::printf("%-34s %9.1f MB  (largest file %.1f KiB)\n", "peak working set of the process",
                Megabytes(PeakWorkingSetBytes()), static_cast<double>(largest) / 1024);
    EngineCounts paths;
    sound = PrintBySet(tree, args.rounds, paths) && sound;
    sound = PrintFolderSizes(root, args) && sound;
    std::printf(
        "\nreplaces in the counted passes over parts of the tree: %lu by the plain search, %lu "
        "by the fast engine (%lu of them on the lines holding a literal), %lu by the standard "
        "library\n",
        paths.literal, paths.boost, paths.lineWindow, paths.stdRegex);
    RemoveRoot();
    if (!sound) {
        std::printf(
            "\nmorvane_bench: the pass or the rollback did not do what it should; "
            "the figures are not valid\n");
        return 1;
    }
    return 0;
}

}  // namespace morvane::bench

int main(int argc, char** argv) { return morvane::bench::Main(argc, argv); }
