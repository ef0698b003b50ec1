// A fresh directory under the system's temporary folder for one test, removed with
// everything in it (read-only files too) when the object goes.
#pragma once

#include <string>

namespace testsupport {

class TempDir {
public:
    // The directory is named after tag, the process and a serial number.
    explicit TempDir(const std::string& tag = "test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    bool Ok() const { return !path_.empty(); }
    const std::string& Path() const { return path_; }  // UTF-8 Windows path, no trailing "\"
    // Path() joined with name.
    std::string File(const std::string& name) const { return path_ + "\\" + name; }

private:
    std::string path_;
};

// Removes dir and everything in it, clearing read-only attributes on the way.
bool RemoveTree(const std::string& dir);

}  // namespace testsupport
