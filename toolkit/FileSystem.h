// What the toolkit needs from the machine's file system. Paths are Windows paths in
// UTF-8, as the programs see them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace toolkit {

// File attributes, by the values the file system gives them (Windows' own).
namespace FileAttribute {
constexpr std::uint32_t Hidden = 0x2;
constexpr std::uint32_t Offline = 0x1000;               // its data is elsewhere
constexpr std::uint32_t RecallOnOpen = 0x40000;         // opening it fetches it
constexpr std::uint32_t RecallOnDataAccess = 0x400000;  // reading it fetches it
}  // namespace FileAttribute

// True when a file of these attributes is only a placeholder: opening or reading it
// would fetch its bytes from elsewhere first (a cloud drive's file kept only in the
// cloud, a file moved to remote storage).
bool OnlyInCloud(std::uint32_t attributes);
// Why such a picture is not shown, in the timing log's words.
constexpr const char* kOnlyInCloud = "only in the cloud";

// A subfolder as a walk over a tree needs to know it.
struct FolderEntry {
    std::string Name;
    bool Hidden = false;  // marked hidden or system
    bool Link = false;    // a symbolic link or a junction: it may lead back up the tree
};

// What one listing of a folder gives: its plain files and its subfolders, by name.
struct FolderListing {
    std::vector<std::string> Files;
    std::vector<FolderEntry> Folders;
};

class FileSystem {
public:
    virtual ~FileSystem() = default;
    // The names (no directory) of the plain files in dir; empty when dir cannot be read.
    virtual std::vector<std::string> ListFiles(const std::string& dir) = 0;
    // The names of the subdirectories of dir, without "." and "..".
    virtual std::vector<std::string> ListDirectories(const std::string& dir) = 0;
    virtual bool DirectoryExists(const std::string& dir) = 0;
    // Why dir cannot be listed, in words ("The device is not ready."); empty when it can.
    virtual std::string Unreadable(const std::string& dir) = 0;
    // Drive roots such as "C:\".
    virtual std::vector<std::string> Drives() = 0;
    // The volume label of a drive root; empty when it has none or cannot be read.
    virtual std::string VolumeLabel(const std::string& root) = 0;
    // The drive's current directory (the process keeps one per drive); root when unknown.
    virtual std::string DriveDirectory(const std::string& root) = 0;

    // The files and subfolders of dir in one listing; empty when dir cannot be read. By
    // default from ListFiles and ListDirectories, with nothing hidden and no links.
    virtual FolderListing ListFolder(const std::string& dir);
    // dir with every link and junction on its way resolved, as a full path; empty when it
    // cannot be resolved. By default dir itself.
    virtual std::string ResolvedPath(const std::string& dir) { return dir; }
    // The attributes of the file at path (FileAttribute values), read without opening
    // it; 0 when it cannot be found. By default 0.
    virtual std::uint32_t FileAttributes(const std::string&) { return 0; }
};

// Joins a directory and a name: directly when the directory ends in "\" (a drive
// root), otherwise with one "\" between them. Only the last character is tested.
std::string JoinPath(const std::string& dir, const std::string& name);

// The root of a path: "C:\" for "C:\Pics" or "c:", "\\server\share\" for a network path;
// empty when the path has none.
std::string PathRoot(const std::string& path);

// True when name matches one of the ";"-separated wildcard patterns ("*.jpg;*.gif"),
// letter case ignored ("*" any run, "?" one character).
bool MatchesPatternList(const std::string& name, const std::string& patterns);

// Orders names by ASCII letters with case ignored, then by their bytes.
bool NameLess(const std::string& a, const std::string& b);

// Whether text starts with prefix, ASCII letters of either case alike.
bool StartsWithIgnoringCase(const std::string& text, const std::string& prefix);

}  // namespace toolkit
