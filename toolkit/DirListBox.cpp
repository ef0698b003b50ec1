#include "DirListBox.h"

#include <algorithm>

namespace toolkit {

namespace {

// The length in bytes of the UTF-8 character text starts with.
size_t FirstCharacterLength(const std::string& text) {
    size_t n = 1;
    while (n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) ++n;
    return n;
}

// dir without trailing "\" (a root keeps its own).
std::string Normalized(const std::string& dir) {
    std::string out = dir;
    const std::string root = PathRoot(out);
    while (out.size() > root.size() && !out.empty() && out.back() == '\\') out.pop_back();
    if (!root.empty() && out.size() < root.size()) out = root;
    return out;
}

}  // namespace

DirListBox::DirListBox(Form& owner, std::string name, FileSystem& files, FolderLister& lister,
                       const std::string& startPath, Container* parent)
    : ListBox(owner, std::move(name), ControlKind::DirListBox, parent, SelectionMode::Single),
      files_(files), lister_(lister) {
    Show(Normalized(startPath));
}

DirListBox::DirListBox(Form& owner, std::string name, FileSystem& files, const std::string& startPath,
                       Container* parent)
    : ListBox(owner, std::move(name), ControlKind::DirListBox, parent, SelectionMode::Single),
      files_(files), ownLister_(std::make_unique<ListerAtOnce>(files)), lister_(*ownLister_) {
    Show(Normalized(startPath));
}

DirListBox::~DirListBox() = default;

bool DirListBox::SetPath(const std::string& dir, std::string* reason) {
    const std::string target = Normalized(dir);
    std::string why = target.empty() ? std::string("No directory was given.") : files_.Unreadable(target);
    if (!why.empty()) {
        if (reason) *reason = why;
        return false;
    }
    Show(target);
    if (OnChange) OnChange();
    return true;
}

void DirListBox::Show(const std::string& dir) {
    listing_.reset();  // what the folder shown before still had to give no longer counts
    DropArrived();
    path_ = dir;
    std::vector<std::string> entries;
    const std::string root = PathRoot(dir);
    if (!root.empty()) {
        entries.push_back(root);
        // Each directory on the way down from the root.
        for (size_t pos = root.size(); pos < dir.size();) {
            size_t end = dir.find('\\', pos);
            if (end == std::string::npos) end = dir.size();
            entries.push_back(dir.substr(0, end));
            pos = end + 1;
        }
    } else if (!dir.empty()) {
        entries.push_back(dir);
    }
    current_ = static_cast<int>(entries.size()) - 1;
    ReplaceItems(std::move(entries));
    SetCurrentQuietly(current_);
    SetFilling(true);
    listing_ = lister_.List(dir, [this](FolderListing found, FolderLister::Part part) {
        TakePart(std::move(found), part);
    });
}

void DirListBox::TakePart(FolderListing found, FolderLister::Part part) {
    std::vector<std::string> children;
    children.reserve(found.Folders.size());
    for (const FolderEntry& folder : found.Folders) children.push_back(JoinPath(path_, folder.Name));
    // The paths share the directory, so they sort as the names do.
    std::sort(children.begin(), children.end(), NameLess);
    Arrive(std::move(children), part != FolderLister::Part::Hold, current_ + 1, NameLess);
    if (part == FolderLister::Part::Last) SetFilling(false);
}

std::string DirListBox::EntryName(int index) const {
    const std::string& entry = List(index);
    if (index == 0 && entry == PathRoot(entry)) return entry;
    const size_t slash = entry.find_last_of('\\');
    return slash == std::string::npos ? entry : entry.substr(slash + 1);
}

bool DirListBox::TypeAhead(const std::string& typed) {
    if (typed.empty() || ListCount() == 0) return false;
    const std::string first = typed.substr(0, FirstCharacterLength(typed));
    bool sameLetter = true;
    for (size_t at = 0; at < typed.size() && sameLetter; at += first.size())
        sameLetter = typed.compare(at, first.size(), first) == 0;
    const std::string prefix = sameLetter ? first : typed;
    const int count = ListCount();
    const int current = ListIndex();
    const int start = sameLetter ? current + 1 : (current < 0 ? 0 : current);
    for (int step = 0; step < count; ++step) {
        const int index = (start + step) % count;
        if (!StartsWithIgnoringCase(EntryName(index), prefix)) continue;
        if (index != current) UserSelected(index, {});
        return true;
    }
    return false;
}

void DirListBox::Open(int index) {
    if (index < 0 || index >= ListCount()) return;
    const std::string dir = List(index);
    std::string reason;
    if (SetPath(dir, &reason)) return;
    SetCurrentQuietly(current_);  // the real list may have moved its highlight
    if (OnOpenFailed) OnOpenFailed(dir, reason);
}

}  // namespace toolkit
