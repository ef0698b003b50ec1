// A directory list: the drive root and each directory on the way down to the one it
// shows, then that directory's subdirectories, each entry the full path. The selected
// entry is the highlighted one; setting the path highlights the directory shown. The way
// down is there at once; the subdirectories come as the folder is listed.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "FileSystem.h"
#include "FolderLister.h"
#include "ListBox.h"

namespace toolkit {

class DirListBox : public ListBox {
public:
    // Lists its folders through lister; files tells whether a folder can be read.
    DirListBox(Form& owner, std::string name, FileSystem& files, FolderLister& lister,
               const std::string& startPath, Container* parent = nullptr);
    // Lists through files, at once.
    DirListBox(Form& owner, std::string name, FileSystem& files, const std::string& startPath,
               Container* parent = nullptr);
    ~DirListBox() override;

    // The directory shown, without a trailing "\" unless it is a root.
    const std::string& Path() const { return path_; }
    // Shows dir and raises the change event, also when dir is the directory already shown;
    // a folder still being listed is abandoned. When dir cannot be read nothing changes,
    // no event is raised, reason (if given) says why and false comes back.
    bool SetPath(const std::string& dir, std::string* reason = nullptr);

    // The entry of the directory shown; the entries before it are the way down to it.
    int CurrentEntry() const { return current_; }
    // Indentation level of an entry: the root 0, then one more per directory on the way.
    int Depth(int index) const { return index <= current_ ? index : current_ + 1; }
    // The name an entry is drawn with: the root as it stands, else the last directory name.
    std::string EntryName(int index) const;

    // From the binding: the user opened an entry (double-click or Enter). It becomes the
    // directory shown; when it cannot be read, OnOpenFailed says why and the list stays.
    void Open(int index);
    // From the binding: the user typed these letters, one run of typing, in the list. The
    // next entry whose name starts with them, letter case ignored, becomes the highlighted
    // one, as the user's selection: one letter, or the same letter again and again, steps
    // on from the highlighted entry to the next with that letter (round to the top); more
    // letters keep the highlighted entry while its name still starts with them. False when
    // no name does; nothing changes then.
    bool TypeAhead(const std::string& typed);

    std::function<void()> OnChange;
    std::function<void(const std::string& dir, const std::string& reason)> OnOpenFailed;

private:
    void Show(const std::string& dir);
    void TakePart(FolderListing found, FolderLister::Part part);

    FileSystem& files_;
    std::unique_ptr<FolderLister> ownLister_;  // when listing at once
    FolderLister& lister_;
    std::unique_ptr<FolderLister::Job> listing_;
    std::string path_;
    int current_ = -1;
};

}  // namespace toolkit
