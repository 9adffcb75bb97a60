// Windows only: the conversions at the boundary of the wide API.
#include "util/text_windows.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace titleimport {
namespace {

// The path mixes UTF-8 sequences of two, three and four bytes. The last becomes a surrogate pair
// where wchar_t has 16 bits.
TEST(WindowsText, PathsOutsideASCIIGoBothWays) {
    const std::string utf8 =
        "C:\\Users\\Zo\xC3\xAB\\Spiele\\\xE3\x82\xBF\xE3\x82\xA4\xE3\x83\x88\xE3\x83\xAB "
        "\xF0\x9F\x8E\xAE";
    std::wstring wide;
    ASSERT_TRUE(wide_from_utf8(utf8, wide));
    EXPECT_EQ(wide, L"C:\\Users\\Zo\u00EB\\Spiele\\\u30BF\u30A4\u30C8\u30EB \U0001F3AE");
    EXPECT_EQ(utf8_from_wide(wide), utf8);
}

TEST(WindowsText, BytesThatAreNotUTF8AreNoPath) {
    // Starts with text in it, so that the check for empty proves that a failed conversion clears
    // its output.
    std::wstring wide = L"left over";
    EXPECT_FALSE(wide_from_utf8("Zo\xEB", wide)) << "Latin-1, not UTF-8";
    EXPECT_TRUE(wide.empty());
    EXPECT_FALSE(wide_from_utf8("\xC0\xAF", wide)) << "an overlong slash";
    // Shown text is kept readable instead.
    EXPECT_EQ(wide_from_utf8_lenient("Zo\x80!"), L"Zo\uFFFD!") << "a lone continuation byte";
}

TEST(WindowsText, AnUnpairedSurrogateBecomesTheReplacementCharacter) {
    const wchar_t lone[] = {L'a', static_cast<wchar_t>(0xD800), L'b', 0};
    // The expected text is split in two because a hex escape takes in every hex digit that
    // follows: "\xBDb" would be read as one escape.
    EXPECT_EQ(utf8_from_wide(lone),
              "a\xEF\xBF\xBD"
              "b");
}

TEST(WindowsText, TheSystemsWordsComeWithoutTheirLineEnd) {
    const std::string words = system_message(ERROR_SHARING_VIOLATION);
    ASSERT_FALSE(words.empty());
    EXPECT_NE(words.back(), '\n');
    EXPECT_NE(words.back(), '\r');
    EXPECT_NE(words.back(), ' ');
    // Looks through the whole text, so a line break in the middle fails too.
    EXPECT_EQ(words.find("\r\n"), std::string::npos) << words;
    EXPECT_EQ(system_message(0xDEAD0000u), "Windows error 3735879680") << "a code with no text";
}

}  // namespace
}  // namespace titleimport
