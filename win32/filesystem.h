// The toolkit's view of the machine's file system, served by the Windows directory
// listing calls. Names and paths are UTF-8.
#pragma once

#include "toolkit/FileSystem.h"

namespace win32 {

class WinFileSystem : public toolkit::FileSystem {
public:
    // An empty dir is no directory: it lists nothing and does not exist.
    std::vector<std::string> ListFiles(const std::string& dir) override;
    std::vector<std::string> ListDirectories(const std::string& dir) override;
    bool DirectoryExists(const std::string& dir) override;
    std::vector<std::string> Drives() override;
};

}  // namespace win32
