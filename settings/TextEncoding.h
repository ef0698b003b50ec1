// The encodings a settings file may come in besides the system's code page, told by the
// byte-order mark it starts with: UTF-8, and UTF-16 of either byte order, which is turned
// into the UTF-8 the readers take and back.
#pragma once

#include <string>
#include <string_view>

namespace settings {

enum class ByteOrderMark { None, Utf8, Utf16Le, Utf16Be };

// The mark the bytes start with.
ByteOrderMark MarkOf(std::string_view bytes);
// The mark's bytes; empty for None.
std::string_view MarkBytes(ByteOrderMark mark);

// UTF-16 of one byte order to UTF-8, a piece at a time: a character or a byte cut by the
// end of a piece waits for the next one.
class Utf16Decoder {
public:
    explicit Utf16Decoder(bool bigEndian) : bigEndian_(bigEndian) {}

    // Appends the UTF-8 of bytes to out; last: no bytes follow. False when the bytes are
    // no UTF-16: half a surrogate pair, or an odd byte at the end.
    bool Decode(std::string_view bytes, bool last, std::string& out);

private:
    bool bigEndian_;
    std::string pending_;  // at most three bytes of a character not yet whole
};

// The UTF-8 text as UTF-16 of that byte order, its mark first. False, with bytes empty,
// when the text is not valid UTF-8.
bool EncodeUtf16(std::string_view text, bool bigEndian, std::string& bytes);

}  // namespace settings
