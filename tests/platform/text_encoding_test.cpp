#include "platform/text_encoding.h"

#include <gtest/gtest.h>

namespace {

TEST(TextEncoding, RoundTripsJapanese) {
    const std::string utf8 = "ＭＳ ゴシック 雀牌.x";
    std::string sjis = platform::Utf8ToCp932(utf8);
    EXPECT_NE(sjis, utf8);
    EXPECT_EQ(platform::Cp932ToUtf8(sjis), utf8);
    EXPECT_EQ(platform::Utf32ToCp932(platform::Cp932ToUtf32(sjis)), sjis);
    EXPECT_EQ(platform::Utf32ToUtf8(platform::Utf8ToUtf32(utf8)), utf8);
}

TEST(TextEncoding, TrailByte5CIsNotASeparator) {
    // "表" is 0x95 0x5C in CP932: its trail byte is a backslash.
    const std::string sjis = "dir\\\x95\x5C.png";
    EXPECT_EQ(platform::NativePathFromCp932(sjis), "dir/表.png");
}

TEST(TextEncoding, BadBytesBecomeQuestionMarks) {
    // A lone lead byte at the end cannot be decoded.
    EXPECT_EQ(platform::Cp932ToUtf8("ab\x81"), "ab?");
    EXPECT_TRUE(platform::IsCp932LeadByte(0x81));
    EXPECT_FALSE(platform::IsCp932LeadByte(0xA0));
}

}  // namespace
