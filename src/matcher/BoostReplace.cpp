// The engine keeps its backtracking state in blocks of 4 KiB and gives up
// past a number of them. Its default (1024 blocks, 4 MiB) stops a repeated
// group over a few tens of thousands of characters; this lets one run over
// a text of 4 million units (some 50 bytes of state a character in a 32-bit
// process, twice that in a 64-bit one). Blocks are taken only as the match
// needs them and given back when it ends.
#define BOOST_REGEX_MAX_BLOCKS (sizeof(void*) == 4 ? 65536 : 131072)

#include "matcher/BoostReplace.h"

#include "matcher/BoostEngineTraits.h"
#include "matcher/ReplaceFormat.h"

#include <boost/regex.hpp>

#include <new>
#include <stdexcept>

namespace morvane {
namespace {

using Regex = boost::basic_regex<wchar_t, BoostEngineTraits>;
using Match = boost::match_results<const wchar_t*>;

}  // namespace

BoostResult BoostReplace(std::wstring& text, const std::wstring& enginePattern,
                         const std::wstring& format, bool ignoreCase, bool firstOnly,
                         const CaseTable& table) {
    try {
        Regex regex;
        regex.imbue(ignoreCase ? &table : nullptr);
        const Regex::flag_type syntax =
            ignoreCase ? boost::regex_constants::perl | boost::regex_constants::icase
                       : boost::regex_constants::perl;
        regex.assign(enginePattern, syntax);
        const ReplaceFormat replacement(format, regex.mark_count());

        const wchar_t* const begin = text.data();
        const wchar_t* const end = begin + text.size();
        std::wstring out;
        bool replaced = false;
        const wchar_t* copied = begin;  // where the text after the last match begins
        Match match;
        while (true) {
            // Past the start, the character before the search is there for
            // "\b" to look at, and "\A" still means the text's start.
            const boost::regex_constants::match_flag_type flags =
                copied != begin ? boost::regex_constants::match_prev_avail
                                : boost::regex_constants::match_default;
            if (!boost::regex_search(copied, end, match, regex, flags, begin)) break;
            const wchar_t* const matchBegin = match[0].first;
            const wchar_t* const matchEnd = match[0].second;
            // The pattern cannot match the empty string; should it all the
            // same, the standard library decides how to go on.
            if (matchEnd == matchBegin) return BoostResult::GaveUp;
            if (!replaced) {
                out.reserve(text.size());
                replaced = true;
            }
            out.append(copied, matchBegin);
            replacement.AppendTo(
                out, TextSpan{copied, matchBegin}, TextSpan{matchEnd, end},
                [&match](std::size_t group) {
                    const auto& sub = match[static_cast<int>(group)];
                    return sub.matched ? TextSpan{sub.first, sub.second} : TextSpan{};
                });
            copied = matchEnd;
            if (firstOnly) break;
        }
        if (!replaced) return BoostResult::Replaced;
        out.append(copied, end);
        text.swap(out);
        return BoostResult::Replaced;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const CaseMappingFailed&) {
        throw;
    } catch (const std::runtime_error&) {
        // The engine's own errors: a pattern it cannot build, or a match
        // past its limits of complexity or memory.
        return BoostResult::GaveUp;
    }
}

}  // namespace morvane
