// The date index: kept and read back exactly, updated file by file, and a damaged file
// taken for a fresh index.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeSettingsStorage.h"
#include "settings/DateIndex.h"

namespace {

using settings::DatedFile;
using settings::DateIndex;

// Leaves the offset unset; a caller that wants one sets hasOffset and offsetMinutes together.
media::PhotoDate Date(int y, int mo, int d, int h = 12, int mi = 0, int s = 0) {
    media::PhotoDate date;
    date.year = y, date.month = mo, date.day = d, date.hour = h, date.minute = mi, date.second = s;
    return date;
}

DateIndex Sample() {
    DateIndex index;
    media::PhotoDate east = Date(2019, 8, 24, 16, 30, 54);
    east.hasOffset = true, east.offsetMinutes = 9 * 60;
    media::PhotoDate west = Date(2001, 1, 2, 3, 4, 5);
    // The parentheses put the half hour on the same side of zero as the hours: -210 minutes is
    // -03:30, while -3 * 60 + 30 would be -150, or -02:30.
    west.hasOffset = true, west.offsetMinutes = -(3 * 60 + 30);
    index.Put("C:\\Pictures\\", "a.jpg", {1000, 132000000000000000, east});
    // No date is a result worth keeping too. The write time is one more than that of a.jpg, a
    // difference a double cannot hold at this size, so it must stay a whole number all the way.
    index.Put("C:\\Pictures\\", "b.png", {2000, 132000000000000001, std::nullopt});
    index.Put("D:\\Trips\\Nördlingen\\", "c d.webp", {3, 1, west});
    // Second 60 is a leap second and has to pass the reader's check of dates.
    index.Put("D:\\Trips\\Nördlingen\\", "e.jpg", {4, 2, Date(1850, 12, 31, 23, 59, 60)});
    return index;
}

TEST(DateIndex, KeepsEveryPictureAndReadsItBackExactly) {
    const DateIndex index = Sample();
    const std::string text = settings::WriteDateIndex(index);
    const std::optional<DateIndex> read = settings::ReadDateIndex(text);
    ASSERT_TRUE(read) << text;
    EXPECT_EQ(read->All(), index.All());
    // Reading fills the index but must not mark it as changed, as it then holds just what the file
    // does.
    EXPECT_FALSE(read->Changed());
    EXPECT_EQ(settings::WriteDateIndex(*read), text);
    // Names the file cannot hold are left out; the rest is kept.
    DateIndex odd = index;
    // A tab parts the fields of a line and a line feed ends it, so such names would break the
    // lines around them.
    odd.Put("C:\\Pictures\\", "tab\there.jpg", {1, 1, std::nullopt});
    odd.Put("C:\\Line\nend\\", "x.jpg", {1, 1, std::nullopt});
    EXPECT_EQ(settings::ReadDateIndex(settings::WriteDateIndex(odd))->All(), index.All());
}

TEST(DateIndex, AFileKnownOnlyWhileItsSizeAndWriteTimeAreTheSame) {
    DateIndex index = Sample();
    ASSERT_NE(index.Find("C:\\Pictures\\", "a.jpg", 1000, 132000000000000000), nullptr);
    EXPECT_EQ(index.Find("C:\\Pictures\\", "a.jpg", 1001, 132000000000000000), nullptr);  // changed
    EXPECT_EQ(index.Find("C:\\Pictures\\", "a.jpg", 1000, 132000000000000009), nullptr);  // rewritten
    EXPECT_EQ(index.Find("C:\\Pictures\\", "new.jpg", 1, 1), nullptr);                    // new
    // Clears the mark, so that Changed below answers for the next Put alone.
    index.MarkSaved();
    // Same size and time but a date without its offset: the entry is replaced, so the count stays
    // at 4.
    index.Put("C:\\Pictures\\", "a.jpg", {1000, 132000000000000000, Date(2019, 8, 24, 16, 30, 54)});
    EXPECT_TRUE(index.Changed());
    EXPECT_EQ(index.Pictures(), 4u);
    // Removed files: a folder listed again forgets what is gone from it.
    index.MarkSaved();
    // The function passed in says which names are still there; those it returns false for are
    // dropped, here a.jpg.
    index.Prune("C:\\Pictures\\", [](const std::string& name) { return name == "b.png"; });
    EXPECT_TRUE(index.Changed());
    EXPECT_EQ(index.Pictures(), 3u);
    // A folder that loses its last picture goes from the index as well, which leaves the two
    // pictures of the other folder.
    index.Prune("C:\\Pictures\\", [](const std::string&) { return false; });
    EXPECT_EQ(index.All().count("C:\\Pictures\\"), 0u);
    EXPECT_EQ(index.Pictures(), 2u);
}

TEST(DateIndex, AnythingTheWriterWouldNotWriteIsADamagedIndex) {
    const std::string good = settings::WriteDateIndex(Sample());
    auto with = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    // The order matters, as the second entry is used again by its index below. The huge count has
    // twenty digits and is past what 64 bits hold, so it must be refused and not wrap to a small
    // number.
    const std::vector<std::pair<const char*, std::string>> damaged = {
        {"another header", with("index 1", "index 2")},
        {"cut short", good.substr(0, good.size() - 5)},
        {"no last line end", good.substr(0, good.size() - 2)},
        {"more pictures claimed", with("Pictures=4", "Pictures=5")},
        {"fewer pictures claimed", with("Pictures=4", "Pictures=3")},
        {"a count past the limit", with("Pictures=4", "Pictures=99999999999999999999")},
        {"a folder number past the table", with("\r\n1\t", "\r\n7\t")},
        {"a date that cannot be", with("2019:08:24", "2019:02:30")},
        {"an offset that cannot be", with("+09:00", "+19:00")},
        {"a size with a sign", with("\t1000\t", "\t-1000\t")},
        {"a lone line feed", with("b.png", "b\n.png")},
        {"something after the end", good + "\r\n"},
    };
    for (const auto& [what, text] : damaged) EXPECT_FALSE(settings::ReadDateIndex(text)) << what;

    // Loaded from the storage, a damaged, unreadable or missing file is an empty index.
    FakeSettingsStorage storage;
    storage.files["C:\\Lumora\\Lumora.dates"] = damaged[1].second;
    EXPECT_EQ(settings::LoadDateIndex(storage, "C:\\Lumora\\Lumora.dates").Pictures(), 0u);
    storage.files["C:\\Lumora\\Lumora.dates"] = good;
    EXPECT_EQ(settings::LoadDateIndex(storage, "C:\\Lumora\\Lumora.dates").Pictures(), 4u);
    // The file is still the good one, so the result of 0 comes from the failed read: a part of an
    // index is not used.
    storage.failReadAt = 10;
    EXPECT_EQ(settings::LoadDateIndex(storage, "C:\\Lumora\\Lumora.dates").Pictures(), 0u);
    EXPECT_EQ(settings::LoadDateIndex(storage, "C:\\Lumora\\None.dates").Pictures(), 0u);
    EXPECT_EQ(settings::DateIndexPathBeside("C:\\Lumora\\Lumora.ini"), "C:\\Lumora\\Lumora.dates");
}

TEST(DateIndex, KeepsNoMoreThanItsLimit) {
    DateIndex index;
    for (std::size_t i = 0; i < settings::MaxDateIndexPictures; ++i) {
        // An ASSERT, so the first refusal ends the test rather than reporting once for each
        // further picture.
        ASSERT_TRUE(index.Put("C:\\P\\", std::to_string(i), {i, i, std::nullopt}));
    }
    EXPECT_FALSE(index.Put("C:\\Q\\", "one more", {1, 1, std::nullopt}));
    EXPECT_TRUE(index.Put("C:\\P\\", "0", {5, 5, std::nullopt}));  // what it holds still changes
    // The refused Put must not leave an empty folder behind.
    EXPECT_EQ(index.All().count("C:\\Q\\"), 0u);
    EXPECT_EQ(index.Pictures(), settings::MaxDateIndexPictures);
}

}  // namespace
