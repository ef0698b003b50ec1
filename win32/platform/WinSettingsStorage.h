// Lumora.ini on the real file system. Reading decodes UTF-8 or the ANSI code page;
// writing picks the ANSI code page when it holds every character, and replaces the
// file in one step so that a failed save leaves the previous file as it was.
#pragma once

#include <cstddef>
#include <string>

#include "settings/Settings.h"

namespace win32 {

class WinSettingsStorage : public settings::SettingsStorage {
public:
    // The most bytes of a file that are read, and the largest file that is written.
    // 8 MiB holds some 30,000 paths of full length or 80,000 of usual length. Reading
    // stops there, so any input (a huge single line, binary data) costs bounded
    // memory: under 300 MB even for a file of nothing but line ends under a huge
    // count, each of which becomes an empty list entry. A longer file is read up to its last
    // line end within the limit, and a longer text is not written, so that every
    // file this storage saves also reads back whole.
    static constexpr std::size_t MaxFileBytes = std::size_t{8} << 20;

    bool ReadText(const std::string& path, std::string& text) override;
    // A failure's reason is the system's words for the call that failed, or says that the
    // file is read-only or the text too long.
    settings::WriteResult WriteText(const std::string& path, const std::string& text) override;

protected:
    // Writes all of the file's bytes to the open temporary file (a Windows file
    // handle); on failure the thread's last error says why. A test overrides it to make
    // a save fail halfway.
    virtual bool WriteBytes(void* file, const char* data, std::size_t size);
};

}  // namespace win32
