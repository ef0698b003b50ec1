// The toolkit's view of the machine's file system, served by the Windows directory
// listing calls. Names and paths are UTF-8.
#pragma once

#include <functional>

#include "toolkit/FileSystem.h"

namespace win32 {

// Drives that are not ready (an empty card reader) fail at once: the system's own
// "insert a disk" box is switched off for the process while this object lives.
class WinFileSystem : public toolkit::FileSystem {
public:
    WinFileSystem();
    ~WinFileSystem() override;

    // An empty dir is no directory: it lists nothing and does not exist.
    std::vector<std::string> ListFiles(const std::string& dir) override;
    std::vector<std::string> ListDirectories(const std::string& dir) override;
    // Hidden and system folders marked so; reparse points (links, junctions) as links.
    toolkit::FolderListing ListFolder(const std::string& dir) override;
    // The folder's final path as the system resolves it (GetFinalPathNameByHandleW).
    std::string ResolvedPath(const std::string& dir) override;
    // GetFileAttributesW, which opens nothing: a placeholder of a cloud drive is not
    // fetched by it. Wine keeps none of the placeholder attributes (SetFileAttributesW
    // takes them and they read back as they were); only hidden and system.
    std::uint32_t FileAttributes(const std::string& path) override;
    bool DirectoryExists(const std::string& dir) override;
    std::string Unreadable(const std::string& dir) override;
    std::vector<std::string> Drives() override;
    std::string VolumeLabel(const std::string& root) override;
    std::string DriveDirectory(const std::string& root) override;

private:
    unsigned previousErrorMode_;
};

// Reads dir's entries in one pass, a large block at a time, and hands each block's plain
// files and subfolders (marked as ListFolder marks them) to take, which may move them
// away; take returns false to stop. Holds no window and may run on any thread. False when
// dir cannot be opened for listing.
bool ReadFolderInBlocks(const std::string& dir, const std::function<bool(toolkit::FolderListing& block)>& take);

// The system's words for an error code ("The device is not ready."), without line ends.
std::string ErrorText(unsigned long code);

}  // namespace win32
