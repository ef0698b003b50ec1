// The walk over a folder tree: its order (a folder's pictures by name, then each
// subfolder's tree by name), what it passes over (other files, hidden and system folders,
// links that lead back into the walk), listing folder by folder, and finding its place
// again after a picture that may be gone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeFileSystem.h"
#include "display/PictureWalk.h"

namespace {

using Paths = std::vector<std::string>;
constexpr const char* kPatterns = "*.jpg;*.Gif;*.Jpeg";

// C:\P holds b.jpg and a.JPG, a text file, subfolders sub2, Sub1 (out of order) and a
// hidden folder; Sub1 holds its own subfolder deep; an empty folder comes last.
struct Tree : FakeFileSystem {
    Tree() {
        files["C:\\P"] = {"b.jpg", "a.JPG", "notes.txt"};
        dirs["C:\\P"] = {"sub2", "Sub1", "Hidden", "vacant"};
        files["C:\\P\\Sub1"] = {"s1.gif"};
        dirs["C:\\P\\Sub1"] = {"deep"};
        files["C:\\P\\Sub1\\deep"] = {"d2.jpeg", "d1.jpg"};
        files["C:\\P\\sub2"] = {"s2.jpg"};
        files["C:\\P\\Hidden"] = {"h.jpg"};
        files["C:\\P\\vacant"] = {};
        hidden.insert("C:\\P\\Hidden");
    }
};

Paths All(display::PictureWalk& walk) {
    Paths out;
    while (auto p = walk.Next()) out.push_back(*p);
    return out;
}

const Paths kTreeOrder = {"C:\\P\\a.JPG",          "C:\\P\\b.jpg",          "C:\\P\\Sub1\\s1.gif",
                          "C:\\P\\Sub1\\deep\\d1.jpg", "C:\\P\\Sub1\\deep\\d2.jpeg", "C:\\P\\sub2\\s2.jpg"};

TEST(PictureWalk, AFoldersPicturesComeFirstThenEachSubfoldersTreeByName) {
    Tree fs;
    display::PictureWalk walk(fs, "C:\\P", kPatterns, true);
    EXPECT_EQ(All(walk), kTreeOrder);
    EXPECT_TRUE(walk.Done());
    EXPECT_FALSE(walk.Next().has_value());
    walk.Restart();  // and the same again, listed afresh
    EXPECT_EQ(All(walk), kTreeOrder);

    // Without subfolders: the folder's own pictures, as the show's file list has them.
    display::PictureWalk flat(fs, "C:\\P", kPatterns, false);
    EXPECT_EQ(All(flat), (Paths{"C:\\P\\a.JPG", "C:\\P\\b.jpg"}));
    EXPECT_EQ(flat.Listings(), 1);

    // A drive root joins without a second backslash.
    fs.files["C:\\"] = {"r.jpg"};
    display::PictureWalk root(fs, "C:\\", kPatterns, false);
    EXPECT_EQ(All(root), Paths{"C:\\r.jpg"});
}

TEST(PictureWalk, FoldersAreListedOneAtATimeAsTheWalkReachesThem) {
    Tree fs;
    display::PictureWalk walk(fs, "C:\\P", kPatterns, true);
    EXPECT_EQ(walk.Listings(), 0);
    walk.Next();
    EXPECT_EQ(walk.Listings(), 1);
    walk.Next();
    EXPECT_EQ(walk.Listings(), 1);
    walk.Next();  // into Sub1
    EXPECT_EQ(walk.Listings(), 2);
    All(walk);
    EXPECT_EQ(walk.Listings(), 5);  // P, Sub1, deep, sub2, vacant: never the hidden folder

    // Folder by folder, for dealing a tree into a shuffle.
    display::PictureWalk byFolder(fs, "C:\\P", kPatterns, true);
    std::string folder;
    Paths pictures;
    std::vector<std::string> folders;
    size_t total = 0;
    while (byFolder.NextFolder(folder, pictures)) {
        folders.push_back(folder);
        total += pictures.size();
    }
    EXPECT_EQ(folders, (Paths{"C:\\P", "C:\\P\\Sub1", "C:\\P\\Sub1\\deep", "C:\\P\\sub2", "C:\\P\\vacant"}));
    EXPECT_EQ(total, kTreeOrder.size());
}

TEST(PictureWalk, LinksAreFollowedUnlessTheyLeadBackIntoTheWalk) {
    Tree fs;
    fs.files["D:\\Elsewhere"] = {"e.jpg"};
    fs.links["C:\\P\\Sub1\\out"] = "D:\\Elsewhere";  // followed
    fs.links["C:\\P\\Sub1\\up"] = "C:\\P";           // the root: would never end
    fs.links["C:\\P\\sub2\\self"] = "C:\\P\\sub2";   // its own folder
    fs.links["C:\\P\\sub2\\gone"] = "";              // cannot be resolved
    // Two links that lead into each other's trees: each is followed once, not again.
    fs.files["D:\\X"] = {"x.jpg"};
    fs.files["D:\\Y"] = {"y.jpg"};
    fs.links["C:\\P\\sub2\\x"] = "D:\\X";
    fs.links["D:\\X\\y"] = "D:\\Y";
    fs.links["D:\\Y\\x"] = "D:\\X";
    display::PictureWalk walk(fs, "C:\\P", kPatterns, true);
    EXPECT_EQ(All(walk), (Paths{"C:\\P\\a.JPG", "C:\\P\\b.jpg", "C:\\P\\Sub1\\s1.gif", "C:\\P\\Sub1\\deep\\d1.jpg",
                                "C:\\P\\Sub1\\deep\\d2.jpeg", "C:\\P\\Sub1\\out\\e.jpg", "C:\\P\\sub2\\s2.jpg",
                                "C:\\P\\sub2\\x\\x.jpg", "C:\\P\\sub2\\x\\y\\y.jpg"}));
}

// The folders below the deepest level are left out, and the walk tells which (not the
// hidden ones, which it leaves out anyway), each time it meets them.
TEST(PictureWalk, ADeepTreeEndsAtTheDeepestLevelAWalkGoesAndTellsWhatItLeavesOut) {
    FakeFileSystem fs;
    std::string dir = "C:\\T", deepest;
    for (size_t depth = 0; depth < display::PictureWalk::MaxDepth + 5; ++depth) {
        fs.files[dir] = {"p.jpg"};
        fs.dirs[dir] = {"d", "h"};
        fs.hidden.insert(dir + "\\h");
        if (depth == display::PictureWalk::MaxDepth) deepest = dir;
        dir += "\\d";
    }
    Paths leftOut;
    display::PictureWalk walk(fs, "C:\\T", kPatterns, true, [&](const std::string& f) { leftOut.push_back(f); });
    const Paths pictures = All(walk);
    ASSERT_EQ(pictures.size(), display::PictureWalk::MaxDepth + 1);  // the root and 64 below it
    EXPECT_EQ(pictures.back(), deepest + "\\p.jpg");
    EXPECT_EQ(leftOut, Paths{deepest + "\\d"});
    walk.Restart();
    All(walk);
    EXPECT_EQ(leftOut, (Paths{deepest + "\\d", deepest + "\\d"}));
}

TEST(PictureWalk, SeekingGoesOnAfterAPictureWhetherOrNotItIsStillThere) {
    const struct {
        const char* after;
        bool subfolders;
        bool inWalk;
        const char* next;  // "" the end of the walk
    } cases[] = {
        {"C:\\P\\a.JPG", true, true, "C:\\P\\b.jpg"},
        {"C:\\P\\b.jpg", true, true, "C:\\P\\Sub1\\s1.gif"},  // the folder's last: its subfolders next
        {"C:\\P\\A.jpg", true, true, "C:\\P\\b.jpg"},         // letter case ignored
        {"C:\\P\\aa.jpg", true, true, "C:\\P\\b.jpg"},        // gone: the next one by name
        {"C:\\P\\0.jpg", true, true, "C:\\P\\a.JPG"},
        {"C:\\P\\Sub1\\deep\\d1.jpg", true, true, "C:\\P\\Sub1\\deep\\d2.jpeg"},
        {"C:\\P\\Sub1\\deep\\d2.jpeg", true, true, "C:\\P\\sub2\\s2.jpg"},
        {"C:\\P\\Sub1\\gone\\x.jpg", true, true, "C:\\P\\sub2\\s2.jpg"},  // a folder gone: the next folder
        {"C:\\P\\Sub0\\x.jpg", true, true, "C:\\P\\Sub1\\s1.gif"},
        {"C:\\P\\sub2\\s2.jpg", true, true, ""},
        {"C:\\P\\b.jpg", false, true, ""},
        {"C:\\P\\Sub1\\s1.gif", false, false, "C:\\P\\a.JPG"},  // not a picture of this walk
        {"D:\\Other\\a.jpg", true, false, "C:\\P\\a.JPG"},
        {"C:\\PX\\a.jpg", true, false, "C:\\P\\a.JPG"},
        {"C:\\P", true, false, "C:\\P\\a.JPG"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.after);
        Tree fs;
        display::PictureWalk walk(fs, "C:\\P", kPatterns, c.subfolders);
        EXPECT_EQ(walk.SeekAfter(c.after), c.inWalk);
        EXPECT_EQ(walk.Next().value_or(""), c.next);
    }
    // Seeking deep into a tree lists only the folders on the way there.
    Tree fs;
    display::PictureWalk walk(fs, "C:\\P", kPatterns, true);
    walk.SeekAfter("C:\\P\\sub2\\s1.jpg");
    EXPECT_EQ(walk.Next().value_or(""), "C:\\P\\sub2\\s2.jpg");
    EXPECT_EQ(walk.Listings(), 2);
}

}  // namespace
