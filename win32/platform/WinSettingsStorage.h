// Lumora.ini on the real file system. Reading decodes UTF-8 or the ANSI code page, a
// piece at a time, whatever the file's size; writing picks the ANSI code page when it
// holds every character, and replaces the file in one step so that a failed save leaves
// the previous file as it was. A write behind is made on a thread of the storage's own.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "settings/Settings.h"

namespace win32 {

class WinSettingsStorage : public settings::SettingsStorage {
public:
    WinSettingsStorage();
    // A write behind not yet begun is dropped; one under way is finished first.
    ~WinSettingsStorage() override;
    WinSettingsStorage(const WinSettingsStorage&) = delete;
    WinSettingsStorage& operator=(const WinSettingsStorage&) = delete;

    // No file, or a directory in its place, is no file; a file that cannot be opened or
    // read is reported with the system's words for why. The stream reads through this
    // storage, which must outlive it.
    std::unique_ptr<settings::TextStream> OpenText(const std::string& path, std::string& reason) override;
    // A failure's reason is the system's words for the call that failed, or says that the
    // file is read-only. A temporary file an earlier save left behind is removed first.
    settings::WriteResult WriteText(const std::string& path, const std::string& text) override;
    // On the storage's thread, started at the first such write.
    void WriteTextBehind(const std::string& path, std::function<std::string()> make) override;

protected:
    // Reads up to size bytes of the open file (a Windows file handle) into data and sets
    // got, 0 at its end; on failure the thread's last error says why. A test overrides it
    // to make a read fail partway.
    virtual bool ReadBytes(void* file, char* data, std::size_t size, std::size_t& got);
    // Writes all of the file's bytes to the open temporary file (a Windows file
    // handle); on failure the thread's last error says why. A test overrides it to make
    // a save fail halfway.
    virtual bool WriteBytes(void* file, const char* data, std::size_t size);

private:
    settings::WriteResult Replace(const std::string& path, const std::string& text);

    struct Behind;
    std::unique_ptr<Behind> behind_;
};

}  // namespace win32
