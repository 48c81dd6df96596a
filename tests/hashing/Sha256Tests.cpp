// SHA-256 through the system's hash functions (the stand-in's own natively,
// bcrypt under Wine): the published test vectors, the same digest whatever
// pieces the bytes come in, and the text form.
#include "hashing/Sha256.h"

#include <gtest/gtest.h>

#include <cwctype>
#include <string>

#include "errors/Exception.h"

namespace morvane {
namespace {

struct Vector {
    std::string message;
    const wchar_t* digest;
};

// The examples of the Secure Hash Standard, and a message of one million 'a'.
const Vector kVectors[] = {
    {"", L"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"abc", L"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     L"248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlm"
     "nopqrsmnopqrstnopqrstu",
     L"cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
    {std::string(1000000, 'a'),
     L"cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
};

TEST(Sha256, GivesThePublishedDigests) {
    for (const Vector& v : kVectors) {
        EXPECT_EQ(Sha256Hex(Sha256Of(v.message.data(), v.message.size())), v.digest)
            << v.message.size() << " bytes";
    }
}

// Lengths around the block (64 bytes) and the padding's boundary (56), split
// at every place: the pieces give the digest of the whole.
TEST(Sha256, AnySplitGivesTheDigestOfTheWhole) {
    for (const std::size_t length : {55u, 56u, 63u, 64u, 65u, 119u, 128u}) {
        std::string message;
        for (std::size_t i = 0; i < length; ++i) message += static_cast<char>('!' + i % 90);
        const Sha256Digest whole = Sha256Of(message.data(), message.size());
        for (std::size_t split = 0; split <= length; ++split) {
            Sha256Hasher hasher;
            hasher.Add(message.data(), split);
            hasher.Add(message.data() + split, length - split);
            ASSERT_EQ(hasher.Finish(), whole) << length << " split at " << split;
        }
    }
}

TEST(Sha256, AHasherTakesNothingAfterItsDigest) {
    Sha256Hasher hasher;
    hasher.Add("abc", 3);
    EXPECT_EQ(Sha256Hex(hasher.Finish()), kVectors[1].digest);
    EXPECT_THROW(hasher.Add("d", 1), Exception);
    EXPECT_THROW(hasher.Finish(), Exception);
}

TEST(Sha256, TheTextFormReadsBackAndRefusesAnythingElse) {
    const Sha256Digest digest = Sha256Of("abc", 3);
    Sha256Digest read{};
    ASSERT_TRUE(Sha256FromHex(Sha256Hex(digest), read));
    EXPECT_EQ(read, digest);
    std::wstring upper = kVectors[1].digest;
    for (wchar_t& c : upper) c = static_cast<wchar_t>(std::towupper(c));
    ASSERT_TRUE(Sha256FromHex(upper, read));
    EXPECT_EQ(read, digest);

    const std::wstring good = kVectors[1].digest;
    const Sha256Digest before = read;
    for (const std::wstring& bad :
         {std::wstring(), good.substr(1), good + L"0", L"g" + good.substr(1),
          good.substr(0, 63) + L" ", L"-" + good.substr(1)}) {
        EXPECT_FALSE(Sha256FromHex(bad, read)) << bad.size();
        EXPECT_EQ(read, before);
    }
}

}  // namespace
}  // namespace morvane
