#include "errors/Exception.h"

#include <utility>

namespace morvane {

Exception::Exception(std::int32_t errorNumber, std::initializer_list<const wchar_t*> arguments)
    : ErrorNumber(errorNumber) {
    for (const wchar_t* argument : arguments) {
        if (argument == nullptr) break;
        Arguments += argument;
        Arguments += L'\0';
    }
    Arguments += L'\0';
}

Exception::Exception(std::wstring message) : Message(std::move(message)) {}

std::size_t Exception::ArgumentCount() const { return ArgumentTexts(Arguments).size(); }

void Exception::AddArgument(const std::wstring& text) {
    if (ErrorNumber == 0 || text.empty()) return;
    // The texts up to the first empty one are the arguments; the new one
    // follows them, and a NUL closes the sequence again.
    std::wstring arguments;
    for (const std::wstring& argument : ArgumentTexts(Arguments)) {
        arguments += argument;
        arguments += L'\0';
    }
    arguments += text;
    arguments += L'\0';
    arguments += L'\0';
    Arguments = std::move(arguments);
}

Exception FileFailure(std::int32_t number, const std::wstring& file, const std::wstring& second) {
    return Exception(number, {file.c_str(), second.empty() ? nullptr : second.c_str()});
}

std::vector<std::wstring> ArgumentTexts(const std::wstring& arguments) {
    std::vector<std::wstring> texts;
    std::size_t start = 0;
    while (start < arguments.size()) {
        const std::size_t end = arguments.find(L'\0', start);
        const std::size_t stop = end == std::wstring::npos ? arguments.size() : end;
        // An empty argument is the closing NUL of the sequence, or reads as one.
        if (stop == start) break;
        texts.push_back(arguments.substr(start, stop - start));
        start = stop + 1;
    }
    return texts;
}

}  // namespace morvane
