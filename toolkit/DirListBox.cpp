#include "DirListBox.h"

#include <algorithm>

namespace toolkit {

namespace {

// dir without trailing "\" (a root keeps its own).
std::string Normalized(const std::string& dir) {
    std::string out = dir;
    const std::string root = PathRoot(out);
    while (out.size() > root.size() && !out.empty() && out.back() == '\\') out.pop_back();
    if (!root.empty() && out.size() < root.size()) out = root;
    return out;
}

}  // namespace

DirListBox::DirListBox(Form& owner, std::string name, FileSystem& files,
                       const std::string& startPath, Container* parent)
    : ListBox(owner, std::move(name), ControlKind::DirListBox, parent, SelectionMode::Single),
      files_(files) {
    Show(Normalized(startPath));
}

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
    std::vector<std::string> children = files_.ListDirectories(dir);
    std::sort(children.begin(), children.end(), NameLess);
    for (const std::string& child : children) entries.push_back(JoinPath(dir, child));
    ReplaceItems(std::move(entries));
    SetCurrentQuietly(current_);
}

std::string DirListBox::EntryName(int index) const {
    const std::string& entry = List(index);
    if (index == 0 && entry == PathRoot(entry)) return entry;
    const size_t slash = entry.find_last_of('\\');
    return slash == std::string::npos ? entry : entry.substr(slash + 1);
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
