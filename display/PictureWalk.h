// The pictures of one folder and, with subfolders, of every folder below it, in a stable
// order: a folder's pictures by name, then the tree of each of its subfolders by name.
// Folders are listed one at a time, as the walk reaches them, so a large tree costs the
// start of a show one listing. Hidden and system folders are passed over, and so are links
// and junctions that lead back to a folder the walk is inside (they would never end), and
// folders deeper than MaxDepth below the root, each told to whoever asked to hear of them.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/FileSystem.h"

namespace display {

class PictureWalk {
public:
    // The deepest a walk goes below its root: a tree that leads deeper (a loop no link
    // tells, as a mount of a folder inside itself) still ends.
    static constexpr std::size_t MaxDepth = 64;
    // Told the path of each folder left out for its depth, every time the walk meets it.
    using LeftOut = std::function<void(const std::string& folder)>;

    PictureWalk(toolkit::FileSystem& files, std::string root, std::string patterns, bool subfolders,
                LeftOut leftOut = nullptr);

    const std::string& Root() const { return root_; }

    // The next picture's full path; nothing once the walk has passed every folder.
    std::optional<std::string> Next();
    // The pictures of the next folder the walk reaches (full paths, by name), and that
    // folder in folder; false once the walk has passed every folder.
    bool NextFolder(std::string& folder, std::vector<std::string>& pictures);
    // Starts the walk again at the root; folders are listed afresh as it reaches them, but
    // for the root after a seek that nothing came of (it sought the walk's last picture):
    // the seek's listing of it is taken again.
    void Restart();
    // Starts the walk again and moves it to just after path, so that Next() gives the
    // first picture that comes after path in the walk's order, whether path itself is
    // still there or not. False when path is no picture of this walk (another root, or
    // below the root while subfolders are not walked): the walk is then at its start.
    bool SeekAfter(const std::string& path);
    // True once the walk has passed every folder.
    bool Done() const { return done_; }
    // Folders listed since the walk was made.
    int Listings() const { return listings_; }
    // Whether path names a picture in the part of the tree this walk covers, by its
    // folder alone (the file itself is not looked at).
    bool Covers(const std::string& path) const;

private:
    struct Folder {
        std::string path;  // as the walk names it: the root, then the names below it
        std::string real;  // with links resolved, for telling a loop
        std::vector<std::string> pictures;    // names, sorted
        std::vector<std::string> subfolders;  // by name; none when not walked
        std::vector<std::string> links;       // those of them that are links or junctions
        std::size_t nextPicture = 0, nextSubfolder = 0;
    };

    void Enter(const std::string& path, const std::string& real);
    // Moves to the next folder that is to be listed; false at the end of the walk.
    bool Advance();
    bool LeadsBack(const std::string& real) const;

    toolkit::FileSystem& files_;
    std::string root_;
    std::string patterns_;
    bool subfolders_;
    LeftOut leftOut_;
    std::vector<Folder> stack_;
    bool sought_ = false;               // the root was listed by a seek, and nothing came since
    std::optional<Folder> soughtRoot_;  // that listing, once the walk has passed it
    bool started_ = false;
    bool done_ = false;
    int listings_ = 0;
};

// Case-blind order of names (ASCII letters), as the file system tells names apart.
bool SameName(const std::string& a, const std::string& b);
// The part of a path up to and with its last backslash (a picture's folder, as the lists
// of folders and pictures keep it); empty when it has none.
std::string PrefixOf(const std::string& path);
// The directory such a prefix names, as the file system is asked for it: no trailing
// backslash but on a drive root.
std::string DirectoryOf(const std::string& prefix);
// True when path is dir itself or lies below it, letter case ignored.
bool IsWithin(const std::string& path, const std::string& dir);

}  // namespace display
