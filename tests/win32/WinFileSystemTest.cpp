// The Windows file system against real directories: what is listed as a file, what as
// a directory, and that names come back as UTF-8 exactly as they were created; hidden
// folders and links as a walk over a tree sees them, and where a link leads. The reading
// in blocks, which the folder lister does, gives what a folder listing gives.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "win32/platform/WinFileSystem.h"
#include "win32/platform/Utf8.h"

namespace {

using Names = std::vector<std::string>;

// Directory listings promise no order, so both sides of a comparison are sorted by their bytes.
// The copy taken by value leaves the caller's list as it was.
Names Sorted(Names v) {
    std::sort(v.begin(), v.end());
    return v;
}

// A folder listing as sorted lines, its folders with their marks.
Names Lines(const toolkit::FolderListing& listing) {
    Names lines;
    for (const std::string& f : listing.Files) lines.push_back("file " + f);
    for (const toolkit::FolderEntry& e : listing.Folders)
        lines.push_back("folder " + e.Name + (e.Hidden ? " hidden" : "") + (e.Link ? " link" : ""));
    return Sorted(lines);
}

// What ReadFolderInBlocks gives, all blocks together, and how many blocks it took.
toolkit::FolderListing InBlocks(const std::string& dir, int* blocks = nullptr) {
    toolkit::FolderListing all;
    if (blocks) *blocks = 0;
    win32::ReadFolderInBlocks(dir, [&](toolkit::FolderListing& block) {
        all.Files.insert(all.Files.end(), block.Files.begin(), block.Files.end());
        all.Folders.insert(all.Folders.end(), block.Folders.begin(), block.Folders.end());
        if (blocks) ++*blocks;
        return true;
    });
    return all;
}

// Empties the directory depth first, because RemoveDirectoryW refuses one that still has entries.
// A missing directory does no harm: the search finds nothing and the last call fails unnoticed,
// which lets SetUp call this on a path that may not exist.
void RemoveTree(const std::wstring& dir) {
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW((dir + L"\\*").c_str(), &data);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = data.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring path = dir + L"\\" + name;
            // Tested before the directory attribute, since a link to a folder carries both and
            // recursing into it would delete the target's files.
            if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
                RemoveDirectoryW(path.c_str());  // a link goes, not what it leads to
            else if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(path);
            else
                DeleteFileW(path.c_str());
        } while (FindNextFileW(h, &data));
        // The search handle keeps the directory open, so it has to be closed before the directory
        // can be removed below.
        FindClose(h);
    }
    RemoveDirectoryW(dir.c_str());
}

class WinFileSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        // GetTempPathW returns a path ending in a backslash, so the name is appended directly. The
        // process id keeps test programs running side by side apart.
        root_ = std::wstring(temp) + L"lumora-fs-" + std::to_wstring(GetCurrentProcessId());
        // Clears what an earlier process with the same id may have left. CreateDirectoryW fails on
        // an existing directory, so incomplete clearing stops the test here.
        RemoveTree(root_);
        ASSERT_TRUE(CreateDirectoryW(root_.c_str(), nullptr));
    }
    void TearDown() override { RemoveTree(root_); }

    std::string Root() const { return win32::Narrow(root_); }
    // CREATE_NEW refuses a name that already exists, so a test that repeats a name fails here
    // instead of ending up with fewer files than it counts on.
    void MakeFile(const std::string& relative) {
        HANDLE h = CreateFileW(win32::Widen(Root() + "\\" + relative).c_str(), GENERIC_WRITE, 0,
                               nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE) << relative;
        CloseHandle(h);
    }
    void MakeDir(const std::string& relative) {
        ASSERT_TRUE(CreateDirectoryW(win32::Widen(Root() + "\\" + relative).c_str(), nullptr))
            << relative;
    }

    std::wstring root_;
    win32::WinFileSystem fs_;
};

TEST_F(WinFileSystemTest, SeparatesFilesFromDirectoriesKeepingLongAndUnicodeNames) {
    const Names files = {"A picture with a rather long name.jpeg", "UPPER.JPG", "lower.jpg",
                         "Grüße ☃.gif", "日本の写真.jpg", "noextension"};
    for (const auto& f : files) MakeFile(f);
    MakeDir("folder.jpg");  // a directory named like a picture is no file
    MakeDir("Ünïcode dir");

    EXPECT_EQ(Sorted(fs_.ListFiles(Root())), Sorted(files));
    EXPECT_EQ(Sorted(fs_.ListDirectories(Root())), Sorted(Names{"folder.jpg", "Ünïcode dir"}));
    EXPECT_TRUE(fs_.DirectoryExists(Root() + "\\Ünïcode dir"));
    EXPECT_FALSE(fs_.DirectoryExists(Root() + "\\lower.jpg"));  // a file is no directory
    EXPECT_EQ(Lines(InBlocks(Root())), Lines(fs_.ListFolder(Root())));
    EXPECT_EQ(Lines(InBlocks(Root() + "\\")), Lines(fs_.ListFolder(Root())));
}

TEST_F(WinFileSystemTest, EmptyAndMissingDirectoriesListNothing) {
    MakeDir("empty");
    const std::string empty = Root() + "\\empty";
    const std::string missing = Root() + "\\missing";
    EXPECT_TRUE(fs_.DirectoryExists(empty));
    EXPECT_TRUE(fs_.ListFiles(empty).empty());
    EXPECT_TRUE(fs_.ListDirectories(empty).empty());  // no "." or ".."
    EXPECT_FALSE(fs_.DirectoryExists(missing));
    EXPECT_TRUE(fs_.ListFiles(missing).empty());
    EXPECT_TRUE(fs_.ListDirectories(missing).empty());
    EXPECT_FALSE(fs_.DirectoryExists(""));
    EXPECT_TRUE(fs_.ListFiles("").empty());
    EXPECT_TRUE(Lines(InBlocks(empty)).empty());  // no "." or ".." either
    for (const std::string& none : {missing, std::string()})
        EXPECT_FALSE(win32::ReadFolderInBlocks(none, [](toolkit::FolderListing&) { return true; })) << none;
}

TEST_F(WinFileSystemTest, OnlyADirectoryThatCanBeListedIsReadable) {
    MakeDir("empty");
    MakeFile("picture.jpg");
    struct Case {
        std::string path;
        bool readable;
    } cases[] = {
        {Root(), true},
        {Root() + "\\", true},
        {Root() + "\\empty", true},
        {"C:\\", true},
        {Root() + "\\missing", false},
        {Root() + "\\missing\\deeper", false},
        {Root() + "\\picture.jpg", false},  // a file is no directory
        {"", false},
    };
    for (const Case& c : cases) {
        // An empty string means the directory can be listed; otherwise it holds the reason,
        // printed if the expectation fails.
        const std::string why = fs_.Unreadable(c.path);
        EXPECT_EQ(why.empty(), c.readable) << c.path << ": " << why;
    }
}

TEST_F(WinFileSystemTest, ADirectoryPathEndingInABackslashListsTheSame) {
    MakeFile("one.jpg");
    EXPECT_EQ(fs_.ListFiles(Root() + "\\"), Names{"one.jpg"});
}

TEST_F(WinFileSystemTest, ListsEveryFileOfALargeDirectory) {
    const int count = 1000;  // several fetch buffers of names
    for (int i = 0; i < count; ++i) MakeFile("picture " + std::to_string(i) + ".jpg");
    EXPECT_EQ(fs_.ListFiles(Root()).size(), static_cast<size_t>(count));
    int blocks = 0;
    EXPECT_EQ(Lines(InBlocks(Root(), &blocks)), Lines(fs_.ListFolder(Root())));
    EXPECT_GT(blocks, 1);
    // Told to stop, it reads no further block.
    blocks = 0;
    EXPECT_TRUE(win32::ReadFolderInBlocks(Root(), [&](toolkit::FolderListing&) { return ++blocks < 1; }));
    EXPECT_EQ(blocks, 1);
}

TEST_F(WinFileSystemTest, AFolderListingMarksHiddenAndSystemFoldersAndLinks) {
    MakeFile("a.jpg");
    for (const char* d : {"plain", "hidden", "system", "target"}) MakeDir(d);
    ASSERT_TRUE(SetFileAttributesW(win32::Widen(Root() + "\\hidden").c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(SetFileAttributesW(win32::Widen(Root() + "\\system").c_str(), FILE_ATTRIBUTE_SYSTEM));
    // A link to a folder, where the system lets a user make one (Wine 8 says it made one
    // and makes none).
    const std::wstring link = win32::Widen(Root() + "\\link");
    const bool linked = CreateSymbolicLinkW(link.c_str(), win32::Widen(Root() + "\\target").c_str(),
                                            SYMBOLIC_LINK_FLAG_DIRECTORY | 0x2 /* allow unprivileged */) &&
                        GetFileAttributesW(link.c_str()) != INVALID_FILE_ATTRIBUTES;
    const toolkit::FolderListing listing = fs_.ListFolder(Root());
    EXPECT_EQ(listing.Files, Names{"a.jpg"});
    std::vector<std::string> marks;
    for (const toolkit::FolderEntry& e : listing.Folders)
        marks.push_back(e.Name + (e.Hidden ? " hidden" : "") + (e.Link ? " link" : ""));
    Names expected{"hidden hidden", "plain", "system hidden", "target"};
    if (linked) expected.push_back("link link");
    EXPECT_EQ(Sorted(marks), Sorted(expected));
    EXPECT_EQ(Lines(InBlocks(Root())), Lines(listing));

    // A folder resolves to itself, a link to where it leads, a missing one to nothing.
    auto same = [](const std::string& a, const std::string& b) { return _stricmp(a.c_str(), b.c_str()) == 0; };
    const std::string plain = fs_.ResolvedPath(Root() + "\\plain");
    EXPECT_TRUE(same(plain, fs_.ResolvedPath(Root()) + "\\plain")) << plain;
    EXPECT_EQ(plain.rfind("\\\\?", 0), std::string::npos) << plain;
    if (linked) {
        EXPECT_TRUE(same(fs_.ResolvedPath(Root() + "\\link"), fs_.ResolvedPath(Root() + "\\target")));
    }
    EXPECT_EQ(fs_.ResolvedPath(Root() + "\\missing"), "");
}

// A file's attributes as the system keeps them, read without opening it. Wine keeps only
// hidden and system besides what the Unix file says (read-only, a directory): it takes the
// placeholder attributes of a cloud drive from SetFileAttributesW and reads them back as
// they were, so here a file is only in the cloud exactly when the system kept the mark.
TEST_F(WinFileSystemTest, AFilesAttributesAreReadAsTheSystemKeepsThem) {
    MakeFile("plain.jpg");
    MakeFile("hidden.jpg");
    MakeFile("offline.jpg");
    MakeFile("recalled.jpg");
    const std::string plain = Root() + "\\plain.jpg", hidden = Root() + "\\hidden.jpg";
    const std::string offline = Root() + "\\offline.jpg", recalled = Root() + "\\recalled.jpg";
    ASSERT_TRUE(SetFileAttributesW(win32::Widen(hidden).c_str(), FILE_ATTRIBUTE_HIDDEN));
    SetFileAttributesW(win32::Widen(offline).c_str(), FILE_ATTRIBUTE_OFFLINE);
    SetFileAttributesW(win32::Widen(recalled).c_str(), 0x400000 /* FILE_ATTRIBUTE_RECALL_ON_DATA_ACCESS */);

    EXPECT_EQ(fs_.FileAttributes(plain) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY), 0u);
    EXPECT_FALSE(toolkit::OnlyInCloud(fs_.FileAttributes(plain)));
    EXPECT_EQ(fs_.FileAttributes(hidden) & FILE_ATTRIBUTE_HIDDEN, static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
    EXPECT_FALSE(toolkit::OnlyInCloud(fs_.FileAttributes(hidden)));
    EXPECT_EQ(fs_.FileAttributes(Root() + "\\missing.jpg"), 0u);
    for (const std::string& path : {offline, recalled}) {
        const DWORD kept = GetFileAttributesW(win32::Widen(path).c_str());
        EXPECT_EQ(fs_.FileAttributes(path), kept);
        EXPECT_EQ(toolkit::OnlyInCloud(fs_.FileAttributes(path)), (kept & (FILE_ATTRIBUTE_OFFLINE | 0x400000)) != 0);
    }
}

TEST(WinFileSystemDrives, ListsDriveRootsIncludingTheSystemDrive) {
    win32::WinFileSystem fs;
    const Names drives = fs.Drives();
    EXPECT_NE(std::find(drives.begin(), drives.end(), "C:\\"), drives.end());
    // Dropping the letter leaves ":\", so a root has to come with its backslash, as in "C:\".
    for (const auto& d : drives) EXPECT_EQ(d.substr(1), ":\\") << d;
    EXPECT_TRUE(fs.DirectoryExists("C:\\"));
    const Names rootDirs = fs.ListDirectories("C:\\");
    // Ignores case, since the folder's spelling may differ between systems.
    EXPECT_NE(std::find_if(rootDirs.begin(), rootDirs.end(),
                           [](const std::string& n) { return _stricmp(n.c_str(), "windows") == 0; }),
              rootDirs.end());
}

}  // namespace
