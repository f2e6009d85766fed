/*
 * Converts text between CP932, UTF-8 and UTF-32 by running each pair through one iconv loop,
 * Convert. UTF-32 text crosses iconv as little-endian bytes, packed by ToUtf32Bytes and unpacked
 * by FromUtf32Bytes, so the result does not depend on the machine's byte order. Each call opens
 * and closes its own converter.
 */
#include "platform/text_encoding.h"

#include <iconv.h>

#include <cerrno>
#include <mutex>

namespace platform {
namespace {

// Runs one iconv conversion over the whole input; undecodable input bytes become replacement.
std::string Convert(const char* to, const char* from, std::string_view in, std::string_view replacement,
                    size_t unit) {
    iconv_t cd = ::iconv_open(to, from);
    // An encoding pair iconv does not know gives an empty string, the same as empty input.
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::string();
    std::string out;
    out.reserve(in.size() * 2 + 16);
    char* src = const_cast<char*>(in.data());
    size_t src_left = in.size();
    char buf[4096];
    while (src_left > 0) {
        char* dst = buf;
        size_t dst_left = sizeof(buf);
        size_t r = ::iconv(cd, &src, &src_left, &dst, &dst_left);
        out.append(buf, static_cast<size_t>(dst - buf));
        if (r == static_cast<size_t>(-1)) {
            if (errno == E2BIG) continue;
            // EILSEQ or EINVAL: skip one unit of input and emit the replacement.
            size_t skip = src_left < unit ? src_left : unit;
            src += skip;
            src_left -= skip;
            out.append(replacement);
        }
    }
    // A call without input flushes what the converter still holds back.
    char* dst = buf;
    size_t dst_left = sizeof(buf);
    ::iconv(cd, nullptr, nullptr, &dst, &dst_left);
    out.append(buf, static_cast<size_t>(dst - buf));
    ::iconv_close(cd);
    return out;
}

std::u32string FromUtf32Bytes(const std::string& bytes) {
    std::u32string s(bytes.size() / 4, U'\0');
    for (size_t i = 0; i < s.size(); ++i) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + i * 4;
        s[i] = static_cast<char32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24));
    }
    return s;
}

std::string ToUtf32Bytes(std::u32string_view s) {
    std::string bytes(s.size() * 4, '\0');
    for (size_t i = 0; i < s.size(); ++i) {
        uint32_t c = s[i];
        bytes[i * 4 + 0] = static_cast<char>(c & 0xFF);
        bytes[i * 4 + 1] = static_cast<char>((c >> 8) & 0xFF);
        bytes[i * 4 + 2] = static_cast<char>((c >> 16) & 0xFF);
        bytes[i * 4 + 3] = static_cast<char>((c >> 24) & 0xFF);
    }
    return bytes;
}

const std::string_view kQuestion = "?";
// The replacement is appended to converted output as it stands, so UTF-32 output needs the bytes
// 3F 00 00 00.
const std::string kQuestion32 = ToUtf32Bytes(U"?");

}  // namespace

std::string Cp932ToUtf8(std::string_view cp932) { return Convert("UTF-8", "CP932", cp932, kQuestion, 1); }
std::string Utf8ToCp932(std::string_view utf8) { return Convert("CP932", "UTF-8", utf8, kQuestion, 1); }
std::u32string Cp932ToUtf32(std::string_view cp932) {
    return FromUtf32Bytes(Convert("UTF-32LE", "CP932", cp932, kQuestion32, 1));
}
std::string Utf32ToCp932(std::u32string_view utf32) {
    return Convert("CP932", "UTF-32LE", ToUtf32Bytes(utf32), kQuestion, 4);
}
std::u32string Utf8ToUtf32(std::string_view utf8) {
    return FromUtf32Bytes(Convert("UTF-32LE", "UTF-8", utf8, kQuestion32, 1));
}
std::string Utf32ToUtf8(std::u32string_view utf32) {
    return Convert("UTF-8", "UTF-32LE", ToUtf32Bytes(utf32), kQuestion, 4);
}

std::string NativePathFromCp932(std::string_view cp932) {
    std::string s = Cp932ToUtf8(cp932);
    // Bytes of a multi-byte UTF-8 character are all 0x80 or above, so only real backslashes match.
    for (char& c : s) {
        if (c == '\\') c = '/';
    }
    return s;
}

}  // namespace platform
