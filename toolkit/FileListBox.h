// A list of the files of one directory that match a pattern list, sorted by name with
// case ignored. Pointing it at a directory lists it afresh and clears the selection.
#pragma once

#include <string>

#include "FileSystem.h"
#include "ListBox.h"

namespace toolkit {

class FileListBox : public ListBox {
public:
    FileListBox(Form& owner, std::string name, FileSystem& files, std::string pattern,
                std::string startPath, Container* parent = nullptr);

    const std::string& Path() const { return path_; }
    // Lists dir. A directory that cannot be read lists no files; the path is still set.
    void SetPath(const std::string& dir);
    const std::string& Pattern() const { return pattern_; }
    // Lists the directory afresh with another pattern list.
    void SetPattern(const std::string& pattern);

private:
    void Refresh();

    FileSystem& files_;
    std::string pattern_;
    std::string path_;
};

}  // namespace toolkit
