// Which ASCII files say they are UTF-8: an XML declaration that names UTF-8
// or no encoding, after optional white space, and a .json file.
#include <gtest/gtest.h>

#include <string>

#include "support/TestFiles.h"
#include "textfile/DeclaredUtf8.h"

namespace morvane {
namespace {

TEST(DeclaredUtf8, XmlDeclarationsAndJsonFiles) {
    const struct {
        const wchar_t* path;
        std::wstring text;
        bool utf8;
    } cases[] = {
        {L"C:\\a\\app.config", L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<c/>", true},
        {L"C:\\a\\app.config", L"<?xml version='1.0' encoding='UTF-8' standalone='yes'?><c/>",
         true},
        {L"C:\\a\\app.config", L" \r\n\t<?xml version=\"1.0\"?><c/>", true},
        {L"C:\\a\\app.config", L"<?xml version = \"1.0\" encoding = \"Utf-8\" ?>", true},
        {L"C:\\a\\data.json", L"{\"k\": \"v\"}", true},
        {L"C:\\a\\DATA.JSON", L"[]", true},
        {L"C:\\a\\app.config", L"<?xml version=\"1.0\" encoding=\"windows-1252\"?><c/>", false},
        {L"C:\\a\\app.config", L"<?xml version=\"1.0\" encoding=\"utf-16\"?><c/>", false},
        {L"C:\\a\\app.config", L"<?xml version=\"1.0\" encoding=\"\"?><c/>", false},
        {L"C:\\a\\app.config", L"<?xml-stylesheet href=\"a.xsl\"?><c/>", false},
        {L"C:\\a\\app.config", L"<c/><?xml version=\"1.0\"?>", false},
        {L"C:\\a\\app.config", L"<?xml version=\"1.0\"", false},
        {L"C:\\a\\app.config", L"\xFEFF<?xml version=\"1.0\"?><c/>", false},
        {L"C:\\a\\settings.ini", L"k=v", false},
        {L"C:\\a.json\\settings.ini", L"k=v", false},
        // Not ASCII: the file already is ANSI, whatever it says.
        {L"C:\\a\\app.config", L"<?xml version=\"1.0\"?><c v=\"caf\xE9\"/>", false},
        {L"C:\\a\\data.json", L"{\"k\": \"caf\xE9\"}", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SaysItIsUtf8(c.path, c.text), c.utf8)
            << test::Narrow(c.path) << " " << test::Narrow(c.text);
    }
}

}  // namespace
}  // namespace morvane
