// Byte-order marks, and UTF-16 to UTF-8 and back. Only whole, valid characters pass: a
// surrogate without its other half, an overlong or cut-short UTF-8 sequence and a code
// point beyond U+10FFFF are refused rather than replaced, so that nothing is changed
// unnoticed on its way through a save.
#include "settings/TextEncoding.h"

#include <cstddef>
#include <cstdint>
#include <utility>

namespace settings {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

void AppendUtf8(std::uint32_t c, std::string& out) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

bool IsHighSurrogate(std::uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(std::uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// The code point of the UTF-8 sequence at text[i], moving i past it; false for a sequence
// that is not valid UTF-8.
bool NextCodePoint(std::string_view text, std::size_t& i, std::uint32_t& c) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
        c = lead;
        ++i;
        return true;
    }
    // The continuation bytes that follow the lead byte, and the least code point that
    // needs them (below it the sequence is overlong).
    std::size_t n = 0;
    std::uint32_t least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        n = 1;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        n = 2;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        n = 3;
        least = 0x10000;
    } else {
        return false;
    }
    c = lead & (0x3Fu >> n);
    if (text.size() - i <= n) return false;
    for (std::size_t k = 1; k <= n; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if ((b & 0xC0) != 0x80) return false;
        c = (c << 6) | (b & 0x3F);
    }
    if (c < least || c > 0x10FFFF || IsHighSurrogate(c) || IsLowSurrogate(c)) return false;
    i += n + 1;
    return true;
}

}  // namespace

ByteOrderMark MarkOf(std::string_view bytes) {
    if (bytes.substr(0, kUtf8Mark.size()) == kUtf8Mark) return ByteOrderMark::Utf8;
    if (bytes.substr(0, kUtf16LeMark.size()) == kUtf16LeMark) return ByteOrderMark::Utf16Le;
    if (bytes.substr(0, kUtf16BeMark.size()) == kUtf16BeMark) return ByteOrderMark::Utf16Be;
    return ByteOrderMark::None;
}

std::string_view MarkBytes(ByteOrderMark mark) {
    switch (mark) {
    case ByteOrderMark::Utf8: return kUtf8Mark;
    case ByteOrderMark::Utf16Le: return kUtf16LeMark;
    case ByteOrderMark::Utf16Be: return kUtf16BeMark;
    case ByteOrderMark::None: break;
    }
    return {};
}

bool Utf16Decoder::Decode(std::string_view bytes, bool last, std::string& out) {
    const std::size_t held = pending_.size();
    const std::size_t total = held + bytes.size();
    auto byteAt = [&](std::size_t k) {
        return static_cast<unsigned char>(k < held ? pending_[k] : bytes[k - held]);
    };
    auto unitAt = [&](std::size_t k) {
        const std::uint32_t a = byteAt(k), b = byteAt(k + 1);
        return bigEndian_ ? (a << 8 | b) : (b << 8 | a);
    };
    out.reserve(out.size() + total + total / 2);
    std::size_t i = 0;
    while (total - i >= 2) {
        const std::uint32_t unit = unitAt(i);
        if (IsHighSurrogate(unit)) {
            if (total - i < 4) break;  // the other half comes with the next piece
            const std::uint32_t low = unitAt(i + 2);
            if (!IsLowSurrogate(low)) return false;
            AppendUtf8(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00), out);
            i += 4;
        } else {
            if (IsLowSurrogate(unit)) return false;
            AppendUtf8(unit, out);
            i += 2;
        }
    }
    std::string rest;
    for (std::size_t k = i; k < total; ++k) rest.push_back(static_cast<char>(byteAt(k)));
    pending_ = std::move(rest);
    return !last || pending_.empty();
}

bool EncodeUtf16(std::string_view text, bool bigEndian, std::string& bytes) {
    bytes.clear();
    bytes.reserve(2 + 2 * text.size());
    bytes.append(MarkBytes(bigEndian ? ByteOrderMark::Utf16Be : ByteOrderMark::Utf16Le));
    auto unit = [&](std::uint32_t u) {
        const char high = static_cast<char>(u >> 8), low = static_cast<char>(u & 0xFF);
        bytes.push_back(bigEndian ? high : low);
        bytes.push_back(bigEndian ? low : high);
    };
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t c = 0;
        if (!NextCodePoint(text, i, c)) {
            bytes.clear();
            return false;
        }
        if (c < 0x10000) {
            unit(c);
        } else {
            unit(0xD800 + ((c - 0x10000) >> 10));
            unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    return true;
}

}  // namespace settings
