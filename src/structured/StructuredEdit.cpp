#include "structured/StructuredEdit.h"

#include <algorithm>
#include <cstddef>

namespace morvane {

namespace {

bool IsLineBreak(wchar_t c) { return c == L'\n' || c == L'\r'; }
bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// Of each kept splice, how much the text before its end has grown (or, when
// negative, shrunk) once it and every splice before it are applied.
std::vector<std::ptrdiff_t> GrowthThrough(const std::vector<const Splice*>& kept) {
    std::vector<std::ptrdiff_t> growth;
    growth.reserve(kept.size());
    std::ptrdiff_t sum = 0;
    for (const Splice* splice : kept) {
        sum += static_cast<std::ptrdiff_t>(splice->text.size()) -
               static_cast<std::ptrdiff_t>(splice->end - splice->start);
        growth.push_back(sum);
    }
    return growth;
}

// The splices applied within `text`'s own buffer, the units between them
// moved once each. Where no splice makes the text before it shorter, every
// unit moves right and the splices are applied from the last; where none
// makes it longer, every unit moves left and they are applied from the
// first. Answers false, `text` untouched, when the splices do both.
bool ApplyInPlace(std::wstring& text, const std::vector<const Splice*>& kept) {
    const std::vector<std::ptrdiff_t> growth = GrowthThrough(kept);
    const auto before = [&](std::size_t i) { return i == 0 ? std::ptrdiff_t{0} : growth[i - 1]; };
    const bool grows =
        std::all_of(growth.begin(), growth.end(), [](std::ptrdiff_t g) { return g >= 0; });
    const bool shrinks =
        std::all_of(growth.begin(), growth.end(), [](std::ptrdiff_t g) { return g <= 0; });
    if (!grows && !shrinks) return false;
    using Traits = std::wstring::traits_type;
    const std::size_t oldSize = text.size();
    const std::size_t newSize =
        static_cast<std::size_t>(static_cast<std::ptrdiff_t>(oldSize) + growth.back());
    // The units from a splice's end to the next one's start (or the end of
    // the text) move by the growth through that splice.
    const auto moveTail = [&](std::size_t i) {
        const std::size_t from = kept[i]->end;
        const std::size_t to = i + 1 < kept.size() ? kept[i + 1]->start : oldSize;
        Traits::move(&text[0] + static_cast<std::ptrdiff_t>(from) + growth[i], text.data() + from,
                     to - from);
    };
    const auto place = [&](std::size_t i) {
        const Splice& splice = *kept[i];
        Traits::copy(&text[0] + static_cast<std::ptrdiff_t>(splice.start) + before(i),
                     splice.text.data(), splice.text.size());
    };
    if (grows) {
        text.resize(newSize);
        for (std::size_t i = kept.size(); i-- > 0;) {
            moveTail(i);
            place(i);
        }
    } else {
        for (std::size_t i = 0; i < kept.size(); ++i) {
            place(i);
            moveTail(i);
        }
        text.resize(newSize);
    }
    return true;
}

void ApplyBesideText(std::wstring& text, const std::vector<const Splice*>& kept) {
    std::wstring result;
    std::size_t size = text.size();
    for (const Splice* splice : kept) size += splice->text.size();
    result.reserve(size);
    std::size_t at = 0;
    for (const Splice* splice : kept) {
        result.append(text, at, splice->start - at);
        result += splice->text;
        at = splice->end;
    }
    result.append(text, at, std::wstring::npos);
    text.swap(result);
}

EditChange ChangeOf(const std::wstring& text, const std::vector<const Splice*>& kept) {
    bool some = false;
    for (const Splice* splice : kept) {
        const std::size_t length = splice->end - splice->start;
        if (splice->text.size() != length) return EditChange::Unknown;
        some = some || text.compare(splice->start, length, splice->text) != 0;
    }
    return some ? EditChange::Some : EditChange::None;
}

}  // namespace

std::size_t ApplySplices(std::wstring& text, std::vector<Splice> splices, EditChange* change) {
    const auto byStart = [](const Splice& a, const Splice& b) { return a.start < b.start; };
    // Edits mostly come in document order already; sorting a large list
    // again would cost a buffer as large as the list.
    if (!std::is_sorted(splices.begin(), splices.end(), byStart)) {
        std::stable_sort(splices.begin(), splices.end(), byStart);
    }
    std::vector<const Splice*> kept;
    kept.reserve(splices.size());
    for (const Splice& splice : splices) {
        if (!kept.empty()) {
            const Splice& last = *kept.back();
            // Within a removed or replaced piece, or a second insert at the
            // same place: the first one stands.
            if (splice.start < last.end || (splice.start == last.start && last.start == last.end &&
                                            splice.end == splice.start)) {
                continue;
            }
        }
        kept.push_back(&splice);
    }
    if (change != nullptr) *change = ChangeOf(text, kept);
    if (kept.empty()) return 0;
    // A large text is not built a second time beside itself when its splices
    // allow it.
    if (!ApplyInPlace(text, kept)) ApplyBesideText(text, kept);
    return kept.size();
}

std::wstring LineEndOf(const std::wstring& text) {
    const std::size_t at = text.find_first_of(L"\r\n");
    if (at == std::wstring::npos) return std::wstring();
    if (text[at] == L'\r') {
        return at + 1 < text.size() && text[at + 1] == L'\n' ? L"\r\n" : L"\r";
    }
    return L"\n";
}

std::wstring IndentationAt(const std::wstring& text, std::size_t offset) {
    std::size_t start = offset;
    while (start > 0 && IsBlank(text[start - 1])) --start;
    if (start > 0 && !IsLineBreak(text[start - 1])) return std::wstring();
    return text.substr(start, offset - start);
}

std::wstring IndentationUnitOf(const std::wstring& text) {
    for (std::size_t at = text.find_first_of(L"\r\n"); at != std::wstring::npos;
         at = text.find_first_of(L"\r\n", at + 1)) {
        std::size_t end = at + 1;
        while (end < text.size() && IsBlank(text[end])) ++end;
        if (end > at + 1 && end < text.size() && !IsLineBreak(text[end])) {
            return text.substr(at + 1, end - at - 1);
        }
    }
    return L"  ";
}

}  // namespace morvane
