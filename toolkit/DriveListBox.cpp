#include "DriveListBox.h"

namespace toolkit {

namespace {

bool SameRoot(const std::string& a, const std::string& b) { return a.size() == b.size() && StartsWithIgnoringCase(a, b); }

// "c: [label]", as drive lists have always shown them.
std::string DriveText(const std::string& root, const std::string& label) {
    std::string text = root;
    if (text.size() == 3 && text[1] == ':') {
        text.pop_back();
        if (text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] - 'A' + 'a');
    }
    if (!label.empty()) text += " [" + label + "]";
    return text;
}

}  // namespace

DriveListBox::DriveListBox(Form& owner, std::string name, FileSystem& files,
                           const std::string& startPath, Container* parent)
    : ListBox(owner, std::move(name), ControlKind::DriveListBox, parent, SelectionMode::Single) {
    std::vector<std::string> texts;
    for (const std::string& root : files.Drives()) {
        roots_.push_back(root);
        texts.push_back(DriveText(root, files.VolumeLabel(root)));
    }
    ReplaceItems(std::move(texts));
    SetCurrentQuietly(IndexOf(startPath));
}

std::string DriveListBox::Drive() const {
    return ListIndex() >= 0 ? roots_[static_cast<size_t>(ListIndex())] : std::string();
}

int DriveListBox::IndexOf(const std::string& path) const {
    const std::string root = PathRoot(path);
    for (size_t i = 0; i < roots_.size(); ++i)
        if (SameRoot(roots_[i], root)) return static_cast<int>(i);
    return -1;
}

bool DriveListBox::SetDrive(const std::string& path) {
    const int index = IndexOf(path);
    if (index < 0) return false;
    UserChose(index);
    return true;
}

void DriveListBox::RestoreDrive(const std::string& path) { SetCurrentQuietly(IndexOf(path)); }

void DriveListBox::UserChose(int index) {
    if (index < 0 || index >= ListCount()) return;
    const bool changed = index != ListIndex();
    SetCurrentQuietly(index);
    if (changed && OnChange) OnChange();
}

}  // namespace toolkit
