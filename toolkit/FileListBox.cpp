#include "FileListBox.h"

#include <algorithm>

namespace toolkit {

FileListBox::FileListBox(Form& owner, std::string name, FileSystem& files, std::string pattern,
                         std::string startPath, Container* parent)
    : ListBox(owner, std::move(name), ControlKind::FileListBox, parent, SelectionMode::Single),
      files_(files), pattern_(std::move(pattern)),
      path_(std::move(startPath)) {
    Refresh();
}

void FileListBox::SetPath(const std::string& dir) {
    path_ = dir;
    Refresh();
}

void FileListBox::SetPattern(const std::string& pattern) {
    pattern_ = pattern;
    Refresh();
}

void FileListBox::Refresh() {
    std::vector<std::string> names;
    for (auto& n : files_.ListFiles(path_))
        if (MatchesPatternList(n, pattern_)) names.push_back(std::move(n));
    std::sort(names.begin(), names.end(), NameLess);
    ReplaceItems(std::move(names));
}

}  // namespace toolkit
