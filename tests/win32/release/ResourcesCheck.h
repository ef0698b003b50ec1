// What a shipped Windows program carries in its resources, read as the shell reads it:
// its version information, and its icon compared with the .ico file the build drew.
#pragma once

#include <optional>
#include <string>

namespace release {

struct VersionInfo {
    unsigned major = 0, minor = 0, patch = 0, build = 0;  // the fixed file version
    std::string fileVersion, productVersion, productName;  // from the string table
};

// The version information of the program at path (Windows form); nothing when it has none,
// with the reason in error.
std::optional<VersionInfo> ReadVersion(const std::string& path, std::string& error);

// Empty when the program's first icon group holds exactly the images of the .ico file, in
// any order; otherwise what differs.
std::string CompareIcon(const std::string& program, const std::string& icoFile);

}  // namespace release
