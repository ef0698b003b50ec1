// A list of the files of one directory that match a pattern list, sorted by name with
// case ignored. Pointing it at a directory lists it afresh and clears the selection; the
// files come as the folder is listed.
#pragma once

#include <memory>
#include <string>

#include "FileSystem.h"
#include "FolderLister.h"
#include "ListBox.h"

namespace toolkit {

class FileListBox : public ListBox {
public:
    // Lists its folder through lister.
    FileListBox(Form& owner, std::string name, FolderLister& lister, std::string pattern,
                std::string startPath, Container* parent = nullptr);
    // Lists through files, at once: the entries are there when SetPath returns.
    FileListBox(Form& owner, std::string name, FileSystem& files, std::string pattern,
                std::string startPath, Container* parent = nullptr);
    ~FileListBox() override;

    const std::string& Path() const { return path_; }
    // Lists dir, abandoning a folder still being listed. A directory that cannot be read
    // lists no files; the path is still set.
    void SetPath(const std::string& dir);
    const std::string& Pattern() const { return pattern_; }
    // Lists the directory afresh with another pattern list.
    void SetPattern(const std::string& pattern);

private:
    void Refresh();
    void TakePart(FolderListing found, FolderLister::Part part);

    std::unique_ptr<FolderLister> ownLister_;  // when listing at once
    FolderLister& lister_;
    std::unique_ptr<FolderLister::Job> listing_;
    std::string pattern_;
    std::string path_;
};

}  // namespace toolkit
