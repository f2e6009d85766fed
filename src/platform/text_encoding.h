#pragma once
// Conversions between the game's Shift-JIS (code page 932) texts and Unicode.
// Bytes that cannot be converted become '?' (one per undecodable byte or character).

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// True for a CP932 lead byte of a double-byte character (0x81-0x9F, 0xE0-0xFC).
constexpr bool IsCp932LeadByte(uint8_t b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

std::string Cp932ToUtf8(std::string_view cp932);
std::string Utf8ToCp932(std::string_view utf8);
std::u32string Cp932ToUtf32(std::string_view cp932);
std::string Utf32ToCp932(std::u32string_view utf32);
std::u32string Utf8ToUtf32(std::string_view utf8);
std::string Utf32ToUtf8(std::u32string_view utf32);

// A CP932 file name (which may use "\" as separator) turned into a native path piece: the text is
// converted to UTF-8 first and only then is "\" replaced by "/", since a CP932 trail byte may be 0x5C.
std::string NativePathFromCp932(std::string_view cp932);

}  // namespace platform
