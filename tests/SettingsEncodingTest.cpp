// The settings file's other encodings: byte-order marks, UTF-16 of both byte orders to
// UTF-8 in pieces of any size (characters cut between pieces among them), and back; what
// is no UTF-16 or no UTF-8 is refused, not replaced.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "settings/TextEncoding.h"

using settings::ByteOrderMark;

namespace {

template <std::size_t N>
std::string Bytes(const char (&s)[N]) {
    return std::string(s, N - 1);
}

// The UTF-16 bytes of both orders, given the little-endian ones.
std::string Swapped(const std::string& le) {
    std::string be = le;
    for (std::size_t i = 0; i + 1 < be.size(); i += 2) std::swap(be[i], be[i + 1]);
    return be;
}

// Decodes in pieces of piece bytes; nothing when the decoder refuses.
std::optional<std::string> Decode(const std::string& bytes, bool bigEndian, std::size_t piece) {
    settings::Utf16Decoder decoder(bigEndian);
    std::string out;
    for (std::size_t at = 0; at < bytes.size(); at += piece)
        if (!decoder.Decode(std::string_view(bytes).substr(at, piece), false, out)) return std::nullopt;
    if (!decoder.Decode({}, true, out)) return std::nullopt;
    return out;
}

TEST(SettingsEncoding, TellsTheMark) {
    const std::pair<std::string, ByteOrderMark> cases[] = {
        {"\xEF\xBB\xBF" "1000", ByteOrderMark::Utf8}, {"\xFF\xFE" "1\0", ByteOrderMark::Utf16Le},
        {"\xFE\xFF", ByteOrderMark::Utf16Be},        {"\xEF\xBB", ByteOrderMark::None},
        {"\xFF", ByteOrderMark::None},                {"1000", ByteOrderMark::None},
        {"", ByteOrderMark::None},
    };
    for (const auto& [bytes, mark] : cases) {
        EXPECT_EQ(settings::MarkOf(bytes), mark) << bytes;
        if (mark != ByteOrderMark::None) {
            EXPECT_EQ(bytes.rfind(settings::MarkBytes(mark), 0), 0u);
        }
    }
}

TEST(SettingsEncoding, Utf16ReadsAsTheTextItIsAndWritesBackTheSame) {
    const std::pair<std::string, std::string> cases[] = {  // UTF-16 LE without its mark, UTF-8
        {Bytes("1\0" "0\0" "0\0" "0\0" "\r\0\n\0"), "1000\r\n"},
        {Bytes("C\0:\0\\\0\xE9\0"), "C:\\\xC3\xA9"},              // e acute
        {Bytes("\xE5\x65\x2C\x67"), "\xE6\x97\xA5\xE6\x9C\xAC"},  // two CJK characters
        {Bytes("\x3D\xD8\x00\xDE"), "\xF0\x9F\x98\x80"},          // a pair of surrogates
        {Bytes("a\0\0\0b\0"), Bytes("a\0b")},                      // NUL is a character
        {"", ""},
    };
    for (const auto& [le, text] : cases) {
        for (bool bigEndian : {false, true}) {
            const std::string bytes = bigEndian ? Swapped(le) : le;
            for (std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{1} << 20}) {
                SCOPED_TRACE(text + (bigEndian ? " BE" : " LE") + ", pieces of " + std::to_string(piece));
                EXPECT_EQ(Decode(bytes, bigEndian, piece), text);
            }
            std::string written;
            ASSERT_TRUE(settings::EncodeUtf16(text, bigEndian, written));
            EXPECT_EQ(written, std::string(bigEndian ? "\xFE\xFF" : "\xFF\xFE") + bytes);
        }
    }
}

TEST(SettingsEncoding, WhatIsNoUtf16OrNoUtf8IsRefused) {
    const std::pair<const char*, std::string> utf16[] = {  // little-endian
        {"a high surrogate at the end", Bytes("a\0\x3D\xD8")},
        {"a high surrogate before another character", Bytes("\x3D\xD8" "a\0")},
        {"a low surrogate alone", Bytes("\x00\xDE" "a\0")},
        {"an odd byte at the end", Bytes("a\0b")},
    };
    for (const auto& [what, le] : utf16)
        for (std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{64}}) {
            EXPECT_EQ(Decode(le, false, piece), std::nullopt) << what << ", pieces of " << piece;
            EXPECT_EQ(Decode(Swapped(le), true, piece), std::nullopt) << what << " BE";
        }

    const std::pair<const char*, std::string> utf8[] = {
        {"a stray continuation byte", "a\x80"},      {"a lead byte cut short", "\xE6\x97"},
        {"an overlong sequence", "\xC0\x80"},        {"an overlong three-byte sequence", "\xE0\x80\xAF"},
        {"a surrogate", "\xED\xA0\x80"},             {"beyond U+10FFFF", "\xF4\x90\x80\x80"},
        {"an ANSI e acute", "caf\xE9"},
    };
    for (const auto& [what, text] : utf8) {
        std::string bytes = "unchanged";
        EXPECT_FALSE(settings::EncodeUtf16(text, false, bytes)) << what;
        EXPECT_TRUE(bytes.empty()) << what;
    }
}

}  // namespace
