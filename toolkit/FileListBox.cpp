// The file list: each part of its folder's listing filtered by the pattern list, sorted
// and merged into the entries.
#include "FileListBox.h"

#include <algorithm>

namespace toolkit {

FileListBox::FileListBox(Form& owner, std::string name, FolderLister& lister, std::string pattern,
                         std::string startPath, Container* parent)
    : ListBox(owner, std::move(name), ControlKind::FileListBox, parent, SelectionMode::Single),
      lister_(lister), pattern_(std::move(pattern)), path_(std::move(startPath)) {
    Refresh();
}

FileListBox::FileListBox(Form& owner, std::string name, FileSystem& files, std::string pattern,
                         std::string startPath, Container* parent)
    : ListBox(owner, std::move(name), ControlKind::FileListBox, parent, SelectionMode::Single),
      ownLister_(std::make_unique<ListerAtOnce>(files)), lister_(*ownLister_), pattern_(std::move(pattern)),
      path_(std::move(startPath)) {
    Refresh();
}

FileListBox::~FileListBox() = default;

void FileListBox::SetPath(const std::string& dir) {
    path_ = dir;
    Refresh();
}

void FileListBox::SetPattern(const std::string& pattern) {
    pattern_ = pattern;
    Refresh();
}

void FileListBox::Refresh() {
    listing_.reset();  // what the folder listed before still had to give no longer counts
    DropArrived();
    ReplaceItems({});
    SetFilling(true);
    listing_ = lister_.List(path_, [this](FolderListing found, FolderLister::Part part) {
        TakePart(std::move(found), part);
    });
}

void FileListBox::TakePart(FolderListing found, FolderLister::Part part) {
    std::vector<std::string> names;
    for (std::string& n : found.Files)
        if (MatchesPatternList(n, pattern_)) names.push_back(std::move(n));
    std::sort(names.begin(), names.end(), NameLess);
    Arrive(std::move(names), part != FolderLister::Part::Hold, 0, NameLess);
    if (part == FolderLister::Part::Last) SetFilling(false);
}

}  // namespace toolkit
