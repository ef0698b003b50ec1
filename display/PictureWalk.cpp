// The walk over a folder tree: a stack of the folders it is inside, each listed once when
// the walk enters it, with the place reached in its pictures and in its subfolders.
#include "display/PictureWalk.h"

#include <algorithm>

namespace display {

namespace {

// Walks a folder tree depth first and hands out its pictures, one at a time or a folder at a time.
// Enter lists a folder and pushes it on stack_ with its matching pictures and its subfolders
// sorted; Advance enters the next subfolder of the top folder, or pops that folder once they are
// used up. Next and NextFolder take from the top of the stack and call Advance when they need
// another folder. SeekAfter rebuilds the stack along a given path, so that the calls after it
// carry on from there.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The order the lists are sorted in (toolkit::NameLess) with ties of letter case left
// tied: how the walk finds a name again.
bool CaseBlindLess(const std::string& a, const std::string& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const char x = Lower(a[i]), y = Lower(b[i]);
        // Compared as unsigned, so bytes above 127 come after the ASCII ones whether or not char
        // is signed.
        if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    }
    return a.size() < b.size();
}

bool StartsWithCaseBlind(const std::string& text, const std::string& prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (Lower(text[i]) != Lower(prefix[i])) return false;
    return true;
}

// The folder part of a path: everything before its last backslash, the backslash kept
// for a drive root ("C:\a.jpg" gives "C:\").
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('\\');
    if (slash == std::string::npos) return std::string();
    if (slash > 0 && path[slash - 1] == ':') return path.substr(0, slash + 1);
    return path.substr(0, slash);
}

}  // namespace

std::string PrefixOf(const std::string& path) {
    const std::size_t slash = path.rfind('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string DirectoryOf(const std::string& prefix) {
    // The size test comes first, as it keeps the look at the last byte but one inside the string.
    if (prefix.size() > 1 && prefix.back() == '\\' && prefix[prefix.size() - 2] != ':')
        return prefix.substr(0, prefix.size() - 1);
    return prefix;
}

bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && StartsWithCaseBlind(a, b);
}

bool IsWithin(const std::string& path, const std::string& dir) {
    if (dir.empty() || !StartsWithCaseBlind(path, dir)) return false;
    // The match must end at a folder boundary: "C:\Pics2\a.jpg" starts with "C:\Pics" but is not
    // within it. The index is in range, since a path of equal length has already been accepted.
    return path.size() == dir.size() || dir.back() == '\\' || path[dir.size()] == '\\';
}

PictureWalk::PictureWalk(toolkit::FileSystem& files, std::string root, std::string patterns, bool subfolders,
                         LeftOut leftOut)
    : files_(files), root_(std::move(root)), patterns_(std::move(patterns)), subfolders_(subfolders),
      leftOut_(std::move(leftOut)) {}

void PictureWalk::Restart() {
    sought_ = false;
    // soughtRoot_ is left alone here, so that the next Advance can take the kept listing up.
    stack_.clear();
    started_ = false;
    done_ = false;
}

// A target leads back when an open folder is the target or lies below it. Inside "C:\A\B", a link
// to "C:\A" is refused, while one to "C:\A\C" is followed.
bool PictureWalk::LeadsBack(const std::string& real) const {
    for (const Folder& f : stack_)
        if (IsWithin(f.real, real)) return true;
    return false;
}

void PictureWalk::Enter(const std::string& path, const std::string& real) {
    // Pushed before the listing, so that LeadsBack also sees this folder and the stack's size
    // counts it.
    stack_.push_back(Folder{path, real, {}, {}, {}, 0, 0});
    ++listings_;
    std::vector<std::string> pictures;
    std::vector<std::string> subfolders, links;
    if (subfolders_) {
        toolkit::FolderListing listing = files_.ListFolder(path);
        pictures = std::move(listing.Files);
        // The root makes the size 1, so a folder 64 levels below it makes 65: its pictures are
        // still listed, but its subfolders are left out.
        if (stack_.size() <= MaxDepth) {
            for (toolkit::FolderEntry& entry : listing.Folders) {
                if (entry.Hidden) continue;
                if (entry.Link) {
                    // Followed only when it leads somewhere the walk is not already inside.
                    const std::string target = files_.ResolvedPath(toolkit::JoinPath(path, entry.Name));
                    if (target.empty() || LeadsBack(target)) continue;
                }
                // Copied before the next line moves the name away.
                if (entry.Link) links.push_back(entry.Name);
                subfolders.push_back(std::move(entry.Name));
            }
            std::sort(subfolders.begin(), subfolders.end(), toolkit::NameLess);
        } else if (leftOut_) {
            for (const toolkit::FolderEntry& entry : listing.Folders)
                if (!entry.Hidden) leftOut_(toolkit::JoinPath(path, entry.Name));
        }
    } else {
        pictures = files_.ListFiles(path);
    }
    pictures.erase(std::remove_if(pictures.begin(), pictures.end(),
                                  [&](const std::string& n) { return !toolkit::MatchesPatternList(n, patterns_); }),
                   pictures.end());
    std::sort(pictures.begin(), pictures.end(), toolkit::NameLess);
    Folder& folder = stack_.back();
    folder.pictures = std::move(pictures);
    folder.subfolders = std::move(subfolders);
    folder.links = std::move(links);
}

bool PictureWalk::Advance() {
    if (!started_) {
        started_ = true;
        if (soughtRoot_) {
            stack_.push_back(std::move(*soughtRoot_));
            soughtRoot_.reset();
            return true;
        }
        const std::string real = files_.ResolvedPath(root_);
        Enter(root_, real.empty() ? root_ : real);
        return true;
    }
    while (!stack_.empty()) {
        Folder& top = stack_.back();
        if (top.nextSubfolder < top.subfolders.size()) {
            // The place moves on before the subfolder is entered, so that coming back to this
            // folder, or skipping a dead link, goes on with the one after.
            const std::string& name = top.subfolders[top.nextSubfolder++];
            const bool link = std::find(top.links.begin(), top.links.end(), name) != top.links.end();
            const std::string path = toolkit::JoinPath(top.path, name);
            // Only a link needs the file system to resolve it; a plain subfolder's real path
            // follows from its parent's.
            std::string real = link ? files_.ResolvedPath(path) : toolkit::JoinPath(top.real, name);
            if (real.empty()) continue;  // the link went away since it was listed
            // Entering pushes on stack_, which may move its elements: top and name must not be
            // used after this.
            Enter(path, real);
            return true;
        }
        // sought_ still set here means no picture was handed out since the seek, so the root's
        // listing is kept for a restart, with its places set back to the start.
        if (stack_.size() == 1 && sought_) {
            soughtRoot_ = std::move(top);
            soughtRoot_->nextPicture = soughtRoot_->nextSubfolder = 0;
        }
        stack_.pop_back();
    }
    done_ = true;
    return false;
}

std::optional<std::string> PictureWalk::Next() {
    for (;;) {
        if (!stack_.empty()) {
            Folder& top = stack_.back();
            // A folder without pictures falls through to Advance, and the loop tries the next one.
            if (top.nextPicture < top.pictures.size()) {
                sought_ = false;
                return toolkit::JoinPath(top.path, top.pictures[top.nextPicture++]);
            }
        }
        if (done_ || !Advance()) return std::nullopt;
    }
}

bool PictureWalk::NextFolder(std::string& folder, std::vector<std::string>& pictures) {
    pictures.clear();
    sought_ = false;
    if (done_ || !Advance()) return false;
    Folder& top = stack_.back();
    folder = top.path;
    pictures.reserve(top.pictures.size());
    for (const std::string& name : top.pictures) pictures.push_back(toolkit::JoinPath(top.path, name));
    // Marks the pictures as handed out, so that a call to Next does not give them again.
    top.nextPicture = top.pictures.size();
    return true;
}

bool PictureWalk::SeekAfter(const std::string& path) {
    Restart();
    // Without this, Advance would take up an earlier seek's listing of the root instead of listing
    // it afresh.
    soughtRoot_.reset();
    if (path.size() <= root_.size() || !IsWithin(path, root_)) return false;
    std::vector<std::string> names;
    // With root "C:\Pics" the names start at 8, past the backslash; with "C:\" they start at 3. So
    // "C:\Pics\A\b.jpg" gives "A" and "b.jpg".
    std::size_t start = root_.size() + (root_.back() == '\\' ? 0 : 1);
    for (;;) {
        const std::size_t slash = path.find('\\', start);
        names.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    if (names.size() > 1 && !subfolders_) return false;
    Advance();
    sought_ = true;
    for (std::size_t i = 0; i + 1 < names.size(); ++i) {
        Folder& top = stack_.back();
        top.nextPicture = top.pictures.size();  // a folder's pictures come before its subfolders
        const auto at = std::lower_bound(top.subfolders.begin(), top.subfolders.end(), names[i], CaseBlindLess);
        // Points at the sought folder itself, or at the first one after its place, so the next
        // Advance enters that one.
        top.nextSubfolder = static_cast<std::size_t>(at - top.subfolders.begin());
        // A folder that is gone: the walk goes on with the first one after it.
        if (at == top.subfolders.end() || !SameName(*at, names[i])) return true;
        const std::string expected = toolkit::JoinPath(top.path, *at);
        // Entered elsewhere (the link went away): the walk is at the first folder after it.
        if (!Advance() || stack_.back().path != expected) return true;
    }
    Folder& top = stack_.back();
    // The first picture past the name, whether the name is there or not: among a.jpg, c.jpg and
    // e.jpg, both c.jpg and d.jpg give place 2, e.jpg.
    top.nextPicture = static_cast<std::size_t>(
        std::upper_bound(top.pictures.begin(), top.pictures.end(), names.back(), CaseBlindLess) -
        top.pictures.begin());
    return true;
}

bool PictureWalk::Covers(const std::string& path) const {
    const std::string folder = FolderOf(path);
    if (!subfolders_) {
        std::string root = root_;
        // FolderOf gives no trailing backslash except on a drive root, so the root is brought to
        // the same form; "C:\", three characters long, keeps its own.
        if (root.size() > 3 && root.back() == '\\') root.pop_back();
        return SameName(folder, root);
    }
    return IsWithin(folder, root_);
}

}  // namespace display
