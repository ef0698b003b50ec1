// Conversions between the UTF-8 strings used everywhere inside the programs and the
// UTF-16 strings the wide Windows API calls take.
#pragma once

#include <string>

namespace win32 {

// Invalid sequences become U+FFFD; an empty input gives an empty result.
std::wstring Widen(const std::string& utf8);
// Widen into out, which keeps its storage: for many texts one after another.
void WidenInto(const std::string& utf8, std::wstring& out);
std::string Narrow(const std::wstring& utf16);
std::string Narrow(const wchar_t* utf16, int length);

}  // namespace win32
