// The program's own directory and the process's current one, in the one form the
// portable code takes a directory in: UTF-8, without a trailing "\" but for a drive root
// ("C:\"), so that the path-joining rule puts exactly one "\" before a name.
#pragma once

#include <string>

namespace win32 {

// The directory of the file at path: "C:\Saver" for "C:\Saver\Lumora.scr", "C:\" for
// "C:\Lumora.scr"; empty when path names no directory.
std::string DirectoryOfFile(const std::wstring& path);
// The running program's directory; empty when it cannot be told.
std::string ProgramDirectory();
// The process's current directory; empty when it cannot be told.
std::string CurrentDirectory();

}  // namespace win32
