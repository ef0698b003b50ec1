// UTF-8 <-> UTF-16 through MultiByteToWideChar / WideCharToMultiByte; plain ASCII, most
// file names, is copied as it stands.
#include "win32/platform/Utf8.h"

#include <windows.h>

namespace win32 {

std::wstring Widen(const std::string& utf8) {
    std::wstring out;
    WidenInto(utf8, out);
    return out;
}

void WidenInto(const std::string& utf8, std::wstring& out) {
    out.clear();
    bool ascii = true;
    for (char c : utf8) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) {
        out.assign(utf8.begin(), utf8.end());
        return;
    }
    const int size = static_cast<int>(utf8.size());
    // Never more UTF-16 units than UTF-8 bytes.
    out.resize(utf8.size());
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, out.data(), size);
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
}

std::string Narrow(const wchar_t* utf16, int length) {
    if (!utf16 || length <= 0) return {};
    bool ascii = true;
    for (int i = 0; i < length && ascii; ++i) ascii = utf16[i] < 0x80;
    if (ascii) return std::string(utf16, utf16 + length);
    const int n = WideCharToMultiByte(CP_UTF8, 0, utf16, length, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return {};
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16, length, out.data(), n, nullptr, nullptr);
    return out;
}

std::string Narrow(const std::wstring& utf16) {
    return Narrow(utf16.data(), static_cast<int>(utf16.size()));
}

}  // namespace win32
