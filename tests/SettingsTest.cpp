// The settings file's reader and writer against an in-memory storage: the line
// sequence per mode, line ends and blanks, counts, flag spellings, short files and
// the round trip.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "FakeSettingsStorage.h"
#include "settings/Settings.h"

using settings::Flag;
using settings::ReadResult;
using settings::Settings;
using settings::SettingsField;
using settings::SettingsStatus;

namespace {

// The tests file their text under this one key in a FakeSettingsStorage of their own, so no case
// sees what another one left behind. Expected records are built with Record, ReadText and
// WriteText run the reader and the writer, and Name and Describe turn results into text, so that a
// failed comparison prints words instead of raw values.
const std::string kPath = "C:\\Saver\\Lumora.ini";

// A string literal with its embedded NUL bytes kept.
template <std::size_t N>
std::string Bytes(const char (&s)[N]) {
    // N counts the NUL that ends the literal, hence N - 1. Passing the length matters: a
    // std::string built from the pointer alone would end at the first NUL, and
    // "C:\\\xC3\xA9\0x.mp3" would lose its "x.mp3".
    return std::string(s, N - 1);
}

// Without a default label the compiler can warn when an enumerator is added and not named here.
// The "?" is reached just for a value that is none of the enumerators.
std::string Name(Flag f) {
    switch (f) {
        case Flag::Off: return "Off";
        case Flag::On: return "On";
        case Flag::Invalid: return "Invalid";
    }
    return "?";
}

std::string Name(SettingsStatus s) {
    switch (s) {
        case SettingsStatus::Complete: return "Complete";
        case SettingsStatus::NoFile: return "NoFile";
        case SettingsStatus::Truncated: return "Truncated";
    }
    return "?";
}

std::string Name(SettingsField f) {
    const char* names[] = {"None",         "ModeCode",    "Directory", "PictureList", "SongList",
                           "DurationText", "JpgFlag",     "GifFlag",   "BmpFlag"};
    // The enumerator's value is the index, with no bounds check. The nine names must stand in the
    // order of SettingsField, counted from None at 0 to BmpFlag at 8, so a field added or moved
    // there has to be added or moved here too.
    return names[static_cast<int>(f)];
}

// The whole record as text, so that a mismatch shows every field.
std::string Describe(const Settings& s) {
    // The brackets keep an empty string, a blank one and an empty list apart: a list with one
    // empty entry shows as [] and a list without entries as nothing. JpgLine, GifLine and BmpLine
    // are not part of the text, so a test concerned with them has to compare them itself.
    std::string out = "ModeCode=[" + s.ModeCode + "] Directory=[" + s.Directory + "] Pictures=";
    for (const auto& p : s.PictureList) out += "[" + p + "]";
    out += " Songs=";
    for (const auto& p : s.SongList) out += "[" + p + "]";
    out += " Duration=[" + s.DurationText + "] Jpg=" + Name(s.JpgFlag) +
           " Gif=" + Name(s.GifFlag) + " Bmp=" + Name(s.BmpFlag);
    return out;
}

// The flags default to Invalid because that is what a flag holds when its line was never reached,
// which lets the cases of short files leave them out. The kept flag lines are not set here; a test
// that needs them assigns them afterwards.
Settings Record(std::string mode, std::string dir, std::vector<std::string> pictures,
                std::vector<std::string> songs, std::string duration, Flag jpg = Flag::Invalid,
                Flag gif = Flag::Invalid, Flag bmp = Flag::Invalid) {
    Settings s;
    s.ModeCode = std::move(mode);
    s.Directory = std::move(dir);
    s.PictureList = std::move(pictures);
    s.SongList = std::move(songs);
    s.DurationText = std::move(duration);
    s.JpgFlag = jpg;
    s.GifFlag = gif;
    s.BmpFlag = bmp;
    return s;
}

// The piece size sets how the storage cuts the text on its way to the reader. The default of 65536
// bytes hands over a short text in one go, while ExpectReads passes 1 to 3 to move the cuts
// through every line.
ReadResult ReadText(const std::string& text, std::size_t pieceSize = 1 << 16) {
    FakeSettingsStorage storage;
    storage.files[kPath] = text;
    storage.pieceSize = pieceSize;
    return settings::ReadSettings(storage, kPath);
}

std::string WriteText(const Settings& record) {
    FakeSettingsStorage storage;
    // EXPECT and not ASSERT, since the ASSERT macros return without a value and so do not compile
    // in a function that returns a string.
    EXPECT_TRUE(settings::WriteSettings(storage, kPath, record));
    return storage.files[kPath];
}

constexpr Flag On = Flag::On;
constexpr Flag Off = Flag::Off;
constexpr Flag Inv = Flag::Invalid;

// ---------------------------------------------------------------------------------
// Writing: the exact lines per mode.

struct WriteCase {
    const char* name;
    Settings record;
    std::string text;
};

TEST(WriteSettings, WritesTheLinesOfEachMode) {
    // The line counts in the names add up from mode line, mode data, song count, songs, duration
    // and three flags. Mode 1000 without songs gives 1 + 1 + 1 + 0 + 1 + 3 = 7. Mode 0100 with two
    // directories and one song gives 1 + (1 + 2) + 1 + 1 + 1 + 3 = 10, as a list brings a count
    // line of its own.
    const WriteCase cases[] = {
        {"single directory, no songs: seven lines",
         Record("1000", "C:\\Pics", {}, {}, "5000", On, Off, On),
         "1000\r\nC:\\Pics\r\n0\r\n5000\r\nTrue\r\nFalse\r\nTrue\r\n"},
        {"multi-directory, two directories and one song: ten lines",
         Record("0100", "", {"C:\\A", "D:\\B"}, {"C:\\m\\s.mp3"}, "3000", On, On, Off),
         "0100\r\n2\r\nC:\\A\r\nD:\\B\r\n1\r\nC:\\m\\s.mp3\r\n3000\r\nTrue\r\nTrue\r\nFalse\r\n"},
        {"complete drive, no songs: six lines", Record("0001", "", {}, {}, "1000", Off, Off, Off),
         "0001\r\n0\r\n1000\r\nFalse\r\nFalse\r\nFalse\r\n"},
        {"custom list without entries still writes its count",
         Record("0010", "", {}, {"a.mp3", "b.mp3"}, "10", On, On, On),
         "0010\r\n0\r\n2\r\na.mp3\r\nb.mp3\r\n10\r\nTrue\r\nTrue\r\nTrue\r\n"},
        {"fields the mode does not use are not written",
         Record("0001", "C:\\unused", {"C:\\unused.jpg"}, {}, "1", On, On, On),
         "0001\r\n0\r\n1\r\nTrue\r\nTrue\r\nTrue\r\n"},
        {"a mode that is none of the codes writes no mode data",
         Record("", "C:\\unused", {"x"}, {}, "1", On, On, On),
         "\r\n0\r\n1\r\nTrue\r\nTrue\r\nTrue\r\n"},
        {"empty duration, commas and quotes as they stand",
         Record("0010", "", {"C:\\a,b\\\"q\".jpg"}, {"x, y.mp3"}, "", On, Off, On),
         "0010\r\n1\r\nC:\\a,b\\\"q\".jpg\r\n1\r\nx, y.mp3\r\n\r\nTrue\r\nFalse\r\nTrue\r\n"},
        {"an invalid flag is written as False", Record("0001", "", {}, {}, "7", Inv, On, Inv),
         "0001\r\n0\r\n7\r\nFalse\r\nTrue\r\nFalse\r\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(WriteText(c.record), c.text) << c.name;

    // An invalid flag whose line the record keeps is written as that line; a valid flag
    // is written as True or False whatever line it keeps.
    Settings kept = Record("0001", "", {}, {}, "7", Inv, Off, Inv);
    kept.JpgLine = "yes";
    kept.GifLine = "maybe";
    // A kept line that is empty still counts as kept. It is written as an empty line, where a flag
    // with no kept line at all would become False, as in the last case of the table above.
    kept.BmpLine = "";
    EXPECT_EQ(WriteText(kept), "0001\r\n0\r\n7\r\nyes\r\nFalse\r\n\r\n");
}

TEST(WriteSettings, ReportsTheStoragesFailure) {
    FakeSettingsStorage storage;
    storage.failWrites = true;
    const settings::WriteResult saved = settings::WriteSettings(storage, kPath, Record("0001", "", {}, {}, "1", On, On, On));
    EXPECT_FALSE(saved);
    // The storage's own words have to come through unchanged, as they are the reason the caller
    // gets for the failed save.
    EXPECT_EQ(saved.Reason, storage.failReason);
}

TEST(WriteSettings, RefusesAValueWithALineEndAndWritesNothing) {
    // Written as it stands, such a value would shift every later line of the file.
    const Settings records[] = {
        Record("0001", "", {}, {"a\r\nb.mp3"}, "1", On, On, On),
        Record("1000", "C:\\a\rb", {}, {}, "1", On, On, On),
        Record("0001", "", {}, {}, "10\n00", On, On, On),
    };
    for (const auto& r : records) {
        FakeSettingsStorage storage;
        // The old content makes a partial write visible. Together with the count of writes it
        // shows that the values are checked before the storage is asked to write, so a refused
        // save leaves the previous file whole.
        storage.files[kPath] = "old";
        const settings::WriteResult saved = settings::WriteSettings(storage, kPath, r);
        EXPECT_FALSE(saved) << Describe(r);
        EXPECT_EQ(saved.Reason, "A value holds a line break, which the file cannot keep.");
        EXPECT_EQ(storage.writes, 0);
        EXPECT_EQ(storage.files[kPath], "old");
    }
}

// ---------------------------------------------------------------------------------
// Reading.

TEST(ReadSettings, MissingFileGivesNoFileAndAnEmptyRecord) {
    FakeSettingsStorage storage;
    const ReadResult r = settings::ReadSettings(storage, kPath);
    EXPECT_EQ(Name(r.Status), "NoFile");
    EXPECT_EQ(Describe(r.Record), Describe(Record("", "", {}, {}, "")));
    // The empty reason is what tells a file that does not exist from one that exists but cannot be
    // read. Both have the status NoFile.
    EXPECT_EQ(r.Unreadable, "");
}

// Throws where a file too large for memory would.
struct ExhaustingStorage : FakeSettingsStorage {
    struct Stream : settings::TextStream {
        bool first = true;
        bool Read(std::string& piece, std::string&) override {
            // The first piece announces 99999999 pictures and delivers one, so the exception
            // arrives in the middle of the list. The reader must catch it, drop the picture it
            // already holds and report a reason, instead of letting the exception out or returning
            // half a record.
            if (!first) throw std::bad_alloc();
            first = false;
            piece = "0010\r\n99999999\r\nC:\\a.jpg\r\n";
            return true;
        }
    };
    std::unique_ptr<settings::TextStream> OpenText(const std::string&, std::string&) override {
        return std::make_unique<Stream>();
    }
};

TEST(ReadSettings, AFileThatIsThereButCannotBeReadIsNoFileWithTheReason) {
    const std::string whole = "0001\r\n2\r\nC:\\a.mp3\r\nC:\\b.mp3\r\n500\r\nTrue\r\nTrue\r\nTrue\r\n";
    struct Case {
        const char* name;
        std::function<void(FakeSettingsStorage&)> arrange;
        std::string reason;
    } cases[] = {
        {"it cannot be opened",
         [](FakeSettingsStorage& s) {
             s.unreadable[kPath] = "The process cannot access the file because it is being used by another process.";
         },
         "The process cannot access the file because it is being used by another process."},
        {"reading fails at the start", [](FakeSettingsStorage& s) { s.failReadAt = 0; }, "The device is not ready."},
        {"reading fails in the song list: nothing read before is kept",
         [](FakeSettingsStorage& s) {
             s.pieceSize = 4;
             s.failReadAt = 20;
         },
         "The device is not ready."},
        {"a failure without words",
         [](FakeSettingsStorage& s) {
             s.failReadAt = 8;
             // With no words from the storage the reader has to supply its own. An empty reason
             // would look the same as a missing file.
             s.readFailure.clear();
         },
         "It could not be read."},
    };
    for (const Case& c : cases) {
        FakeSettingsStorage storage;
        storage.files[kPath] = whole;
        // The file is stored first and the failure arranged on top of it, so each case has a
        // complete, readable text that only the arranged failure keeps from being read.
        c.arrange(storage);
        const ReadResult r = settings::ReadSettings(storage, kPath);
        EXPECT_EQ(Name(r.Status), "NoFile") << c.name;
        EXPECT_EQ(Name(r.StoppedAt), "None") << c.name;
        EXPECT_EQ(Describe(r.Record), Describe(Record("", "", {}, {}, ""))) << c.name;
        EXPECT_EQ(r.Unreadable, c.reason) << c.name;
    }

    ExhaustingStorage exhausting;
    const ReadResult r = settings::ReadSettings(exhausting, kPath);
    EXPECT_EQ(Name(r.Status), "NoFile");
    EXPECT_EQ(Describe(r.Record), Describe(Record("", "", {}, {}, "")));
    EXPECT_EQ(r.Unreadable, "There is not enough memory to read it.");
}

TEST(ReadSettings, ReadsAFileOf20MegabytesWhole) {
    // Some 540,000 pictures of a usual path length and 1,000 songs after them.
    std::string text = "0010\r\n540000\r\n";
    // Starting at 1000000 keeps the number at seven digits and each line at 39 bytes with its CR
    // LF. The pictures alone make 540000 * 39 = 21,060,000 bytes, just over the 20,971,520
    // asserted below. The whole text has 541,007 lines, well within the reader's default limits.
    for (int i = 0; i < 540000; ++i) text += "D:\\Photos\\2019\\Summer\\IMG_" + std::to_string(1000000 + i) + ".jpg\r\n";
    text += "1000\r\n";
    for (int i = 0; i < 1000; ++i) text += "E:\\Music\\" + std::to_string(i) + ".mp3\r\n";
    text += "2000\r\nTrue\r\nFalse\r\nTrue\r\n";
    ASSERT_GT(text.size(), 20u << 20);

    const ReadResult r = ReadText(text);
    EXPECT_EQ(Name(r.Status), "Complete");
    // ASSERT, because back() on an empty vector is undefined and the test must stop before it.
    ASSERT_EQ(r.Record.PictureList.size(), 540000u);
    EXPECT_EQ(r.Record.PictureList.back(), "D:\\Photos\\2019\\Summer\\IMG_1539999.jpg");
    ASSERT_EQ(r.Record.SongList.size(), 1000u);
    EXPECT_EQ(r.Record.SongList.back(), "E:\\Music\\999.mp3");
    EXPECT_EQ(r.Record.DurationText, "2000");
    // The last line of the file came out right, so no line was lost or doubled on the way: one
    // line too many or too few would have shifted the duration and the flags.
    EXPECT_EQ(Name(r.Record.BmpFlag), "On");
}

// Hands out piece after piece of the same text, as a file far larger than the test
// holds would.
struct RepeatingStorage : FakeSettingsStorage {
    std::string head, piece;
    std::size_t pieces = 0;
    struct Stream : settings::TextStream {
        const RepeatingStorage& storage;
        std::size_t given = 0;
        explicit Stream(const RepeatingStorage& s) : storage(s) {}
        bool Read(std::string& out, std::string&) override {
            // The first call gives head, the next calls give piece as often as pieces says, and
            // later ones give an empty string. Just one piece is held in memory, however long the
            // text. The stream refers to the storage and copies nothing from it up front, so the
            // storage must outlive it and stay unchanged while it is read.
            out = given == 0 ? storage.head : given <= storage.pieces ? storage.piece : std::string();
            ++given;
            return true;
        }
    };
    std::unique_ptr<settings::TextStream> OpenText(const std::string&, std::string&) override {
        return std::make_unique<Stream>(*this);
    }
};

TEST(ReadSettings, AFileBeyondItsLimitsIsNotReadAtAll) {
    // Nine lines and 63 bytes. The last line stands after the BMP line and fills no field checked
    // here, yet it counts: with a limit of 8 lines the file is refused although the first eight
    // hold a whole record.
    const std::string whole = "0001\r\n2\r\nC:\\a.mp3\r\nC:\\b.mp3\r\n500\r\nTrue\r\nTrue\r\nTrue\r\nFade=True\r\n";
    struct Case {
        const char* name;
        // Filled in the order bytes, then lines. A limit is the largest amount still read, so 63
        // bytes pass a limit of 63 and fail one of 62.
        settings::SettingsLimits limits;
        std::string reason;  // empty: read whole
    } cases[] = {
        {"every byte and line within", {whole.size(), 9}, ""},
        {"one byte beyond", {whole.size() - 1, 9},
         "It holds more than " + std::to_string(whole.size() - 1) + " bytes of text, more than Lumora reads."},
        {"one line beyond", {whole.size(), 8}, "It holds more than 8 lines, more than Lumora reads."},
    };
    for (const Case& c : cases) {
        // The bytes and lines have to be added up across pieces. A count kept per piece would
        // never reach the limit when the text comes one byte at a time.
        for (std::size_t piece : {std::size_t{1}, std::size_t{7}, whole.size()}) {
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
            FakeSettingsStorage storage;
            storage.files[kPath] = whole;
            storage.pieceSize = piece;
            const ReadResult r = settings::ReadSettings(storage, kPath, c.limits);
            EXPECT_EQ(r.Unreadable, c.reason);
            EXPECT_EQ(Name(r.Status), c.reason.empty() ? "Complete" : "NoFile");
            EXPECT_EQ(r.Record.SongList.size(), c.reason.empty() ? 2u : 0u);
        }
    }

    // The limits themselves: 128 MB of text (here one line that goes on) and 4 million
    // lines, counted from the start of the file.
    RepeatingStorage big;
    big.head = "0001\r\n0\r\n";
    big.piece = std::string(1 << 20, '1');
    // The pieces make exactly 128 MB, and the 9 bytes of head carry the text past the limit. The
    // digits hold no line end and all belong to the duration line, so the line limit plays no
    // part.
    big.pieces = 128;
    ReadResult r = settings::ReadSettings(big, kPath);
    EXPECT_EQ(Name(r.Status), "NoFile");
    EXPECT_EQ(r.Unreadable, "It holds more than 128 MB of text, more than Lumora reads.");
    big.head = "0001\r\n4000000\r\n";
    big.piece = std::string(1 << 20, '\n');
    // Four pieces hold 4 * 1,048,576 = 4,194,304 line ends in about 4 MB, so the lines run out
    // long before the bytes. The announced 4,000,000 songs would not fit either: the two lines of
    // head count too, which leaves room for 3,999,998. OpenText makes a new stream, so big can be
    // used again after its fields change.
    big.pieces = 4;
    r = settings::ReadSettings(big, kPath);
    EXPECT_EQ(r.Unreadable, "It holds more than 4000000 lines, more than Lumora reads.");
    EXPECT_TRUE(r.Record.SongList.empty());
}

struct ReadCase {
    const char* name;
    std::string text;
    SettingsStatus status;
    SettingsField stoppedAt;
    Settings record;
};

// Whole, and in pieces of one to three bytes, so that every line end also falls on the
// boundary between two pieces (a CR LF split in two among them).
void ExpectReads(const ReadCase& c) {
    for (std::size_t piece : {std::size_t{1} << 16, std::size_t{1}, std::size_t{2}, std::size_t{3}}) {
        const ReadResult r = ReadText(c.text, piece);
        SCOPED_TRACE("pieces of " + std::to_string(piece));
        EXPECT_EQ(Name(r.Status), Name(c.status)) << c.name;
        EXPECT_EQ(Name(r.StoppedAt), Name(c.stoppedAt)) << c.name;
        EXPECT_EQ(Describe(r.Record), Describe(c.record)) << c.name;
        // A text that ends early is still a readable one. It has the status Truncated and no
        // reason.
        EXPECT_EQ(r.Unreadable, "") << c.name;
    }
}

constexpr SettingsStatus Complete = SettingsStatus::Complete;
constexpr SettingsStatus Truncated = SettingsStatus::Truncated;
constexpr SettingsField None = SettingsField::None;

TEST(ReadSettings, StopsAtTheFieldOfTheFirstMissingLine) {
    // Unlike a failed read, a short file keeps what was read before its end. A missing count line
    // is reported as the field of its list, so a file that ends after the directory stops at
    // SongList. The line end after the last line starts no further line: "1000\r\n" is one line,
    // and the directory is missing rather than empty.
    const ReadCase cases[] = {
        {"empty file", "", Truncated, SettingsField::ModeCode, Record("", "", {}, {}, "")},
        {"mode line only", "1000\r\n", Truncated, SettingsField::Directory,
         Record("1000", "", {}, {}, "")},
        {"ends after the directory", "1000\r\nC:\\Pics\r\n", Truncated, SettingsField::SongList,
         Record("1000", "C:\\Pics", {}, {}, "")},
        {"picture count missing", "0100\r\n", Truncated, SettingsField::PictureList,
         Record("0100", "", {}, {}, "")},
        {"count 2, one entry", "0010\r\n2\r\nC:\\a.jpg\r\n", Truncated, SettingsField::PictureList,
         Record("0010", "", {"C:\\a.jpg"}, {}, "")},
        {"song count missing", "0001\r\n", Truncated, SettingsField::SongList,
         Record("0001", "", {}, {}, "")},
        {"song 2 of 2 missing", "0001\r\n2\r\ns1.mp3\r\n", Truncated, SettingsField::SongList,
         Record("0001", "", {}, {"s1.mp3"}, "")},
        {"duration missing", "0001\r\n0\r\n", Truncated, SettingsField::DurationText,
         Record("0001", "", {}, {}, "")},
        {"JPG line missing", "0001\r\n0\r\n500\r\n", Truncated, SettingsField::JpgFlag,
         Record("0001", "", {}, {}, "500")},
        {"GIF line missing", "0001\r\n0\r\n500\r\nTrue\r\n", Truncated, SettingsField::GifFlag,
         Record("0001", "", {}, {}, "500", On)},
        {"BMP line missing", "0001\r\n0\r\n500\r\nTrue\r\nfalse\r\n", Truncated,
         SettingsField::BmpFlag, Record("0001", "", {}, {}, "500", On, Off)},
    };
    for (const auto& c : cases) ExpectReads(c);
}

TEST(ReadSettings, ReadsWhatEachModeLineAnnounces) {
    // The mode line decides how the next ones are read: 1000 takes one directory line, 0100 and
    // 0010 a count and that many entries, 0001 and an unknown code nothing. In the case of the
    // trimmed values the lines give an empty directory, a count of 2, the songs "C:\\a b.mp3" and
    // "", and a duration of two spaces that becomes empty.
    const ReadCase cases[] = {
        {"multi-directory with one song",
         "0100\r\n2\r\nC:\\A\r\nD:\\B\r\n1\r\nC:\\s.mp3\r\n3000\r\nTrue\r\nTrue\r\nFalse\r\n",
         Complete, None, Record("0100", "", {"C:\\A", "D:\\B"}, {"C:\\s.mp3"}, "3000", On, On, Off)},
        {"blanks around the mode code", " \t1000  \r\nC:\\P\r\n0\r\n1\r\n1\r\n1\r\n1\r\n", Complete,
         None, Record("1000", "C:\\P", {}, {}, "1", On, On, On)},
        {"an unknown mode reads no mode data: the next line is the song count",
         "1100\r\n1\r\ns.mp3\r\n9\r\nTrue\r\nTrue\r\nTrue\r\n", Complete, None,
         Record("", "", {}, {"s.mp3"}, "9", On, On, On)},
        {"complete drive: the song count follows the mode line",
         "0001\r\n0\r\n100\r\nTrue\r\nFalse\r\nTrue\r\n", Complete, None,
         Record("0001", "", {}, {}, "100", On, Off, On)},
        {"lines after the BMP line are ignored",
         "0001\r\n0\r\n100\r\nTrue\r\nFalse\r\nTrue\r\n0100\r\ngarbage\r\n", Complete, None,
         Record("0001", "", {}, {}, "100", On, Off, On)},
        {"values are trimmed of spaces and tabs only; empty lines are empty values",
         "1000\r\n\r\n2\r\n \tC:\\a b.mp3\t \r\n\r\n  \r\nTrue\r\nTrue\r\nTrue\r\n", Complete, None,
         Record("1000", "", {}, {"C:\\a b.mp3", ""}, "", On, On, On)},
        {"commas, quotes and other text come back as they stand",
         "0010\r\n1\r\nC:\\a,\"b\".jpg\r\n0\r\n5 seconds, \"or so\"\r\nyes\r\n\r\nTrue\r\n", Complete,
         None, Record("0010", "", {"C:\\a,\"b\".jpg"}, {}, "5 seconds, \"or so\"", Inv, Inv, On)},
        {"NUL bytes and UTF-8 are ordinary characters",
         Bytes("0001\r\n1\r\nC:\\\xC3\xA9\0x.mp3\r\n1\r\n1\r\n1\r\n1\r\n"), Complete, None,
         Record("0001", "", {}, {Bytes("C:\\\xC3\xA9\0x.mp3")}, "1", On, On, On)},
    };
    for (const auto& c : cases) ExpectReads(c);
}

TEST(ReadSettings, AcceptsEveryLineEnd) {
    const Settings expected = Record("1000", "C:\\P", {}, {"s.mp3"}, "250", On, Off, On);
    // A CR and an LF directly after it are one line end; any other CR or LF is one by itself. In
    // "1000\n\r1" the LF ends the mode line and the CR ends an empty directory line. In
    // "1000\r\r\n1" the first CR ends the mode line and the CR LF the empty one. The last line
    // needs no line end to count.
    const ReadCase cases[] = {
        {"CR LF", "1000\r\nC:\\P\r\n1\r\ns.mp3\r\n250\r\nTrue\r\nFalse\r\nTrue\r\n", Complete, None,
         expected},
        {"lone LF", "1000\nC:\\P\n1\ns.mp3\n250\nTrue\nFalse\nTrue\n", Complete, None, expected},
        {"lone CR", "1000\rC:\\P\r1\rs.mp3\r250\rTrue\rFalse\rTrue\r", Complete, None, expected},
        {"mixed", "1000\nC:\\P\r1\r\ns.mp3\n250\rTrue\r\nFalse\nTrue", Complete, None, expected},
        {"no line end after the last line", "1000\r\nC:\\P\r\n1\r\ns.mp3\r\n250\r\nTrue\r\nFalse\r\nTrue",
         Complete, None, expected},
        {"LF CR is two line ends: an empty directory, then the rest",
         "1000\n\r1\ns.mp3\n250\nTrue\nFalse\nTrue\n", Complete, None,
         Record("1000", "", {}, {"s.mp3"}, "250", On, Off, On)},
        {"CR CR LF is two line ends", "1000\r\r\n1\ns.mp3\n250\nTrue\nFalse\nTrue\n", Complete, None,
         Record("1000", "", {}, {"s.mp3"}, "250", On, Off, On)},
    };
    for (const auto& c : cases) ExpectReads(c);
}

TEST(ReadSettings, TakesTheNumberAtTheStartOfACountLine) {
    // The count line is followed by three lines a, b, c and then the end of the file.
    struct CountCase {
        const char* count;
        std::vector<std::string> songs;
        SettingsStatus status;
        SettingsField stoppedAt;
        std::string duration;
        Flag jpg;
    };
    // What the count does not take goes to the duration, then to the JPG and GIF lines, so
    // stoppedAt shows how many songs were taken. With 2, a and b are songs, c is the duration and
    // JPG is missing. With 1, b is the duration and c an invalid JPG line. With 0, a is the
    // duration and BMP is missing. A negative count or one without leading digits acts as 0.
    const CountCase cases[] = {
        {"2", {"a", "b"}, Truncated, SettingsField::JpgFlag, "c", Inv},
        {"+2", {"a", "b"}, Truncated, SettingsField::JpgFlag, "c", Inv},
        {"002", {"a", "b"}, Truncated, SettingsField::JpgFlag, "c", Inv},
        {"2.9", {"a", "b"}, Truncated, SettingsField::JpgFlag, "c", Inv},
        {"2 songs", {"a", "b"}, Truncated, SettingsField::JpgFlag, "c", Inv},
        {"1", {"a"}, Truncated, SettingsField::GifFlag, "b", Inv},
        {"0", {}, Truncated, SettingsField::BmpFlag, "a", Inv},
        {"-2", {}, Truncated, SettingsField::BmpFlag, "a", Inv},
        {"-0", {}, Truncated, SettingsField::BmpFlag, "a", Inv},
        {"", {}, Truncated, SettingsField::BmpFlag, "a", Inv},
        {"two", {}, Truncated, SettingsField::BmpFlag, "a", Inv},
        {"+", {}, Truncated, SettingsField::BmpFlag, "a", Inv},
        {".5", {}, Truncated, SettingsField::BmpFlag, "a", Inv},
        // Far more than the file holds: reading runs out of lines, nothing is reserved.
        {"2000000000", {"a", "b", "c"}, Truncated, SettingsField::SongList, "", Inv},
        {"99999999999999999999999999", {"a", "b", "c"}, Truncated, SettingsField::SongList, "", Inv},
    };
    // The 26-digit count is more than a 64-bit integer holds. It must still act as a very large
    // number: if it wrapped round to zero or below, a would turn up as the duration instead of the
    // first song.
    for (const auto& c : cases) {
        const ReadResult r = ReadText(std::string("0001\r\n") + c.count + "\r\na\r\nb\r\nc\r\n");
        SCOPED_TRACE(std::string("count line [") + c.count + "]");
        EXPECT_EQ(Name(r.Status), Name(c.status));
        EXPECT_EQ(Name(r.StoppedAt), Name(c.stoppedAt));
        EXPECT_EQ(r.Record.SongList, c.songs);
        EXPECT_EQ(r.Record.DurationText, c.duration);
        EXPECT_EQ(Name(r.Record.JpgFlag), Name(c.jpg));
    }
}

TEST(ReadSettings, AHugePictureCountSwallowsTheRestOfTheFile) {
    // The one real directory is followed by five lines meant as song count, duration and flags.
    // They become entries as well, because the reader goes by the count and does not look at what
    // an entry holds.
    ExpectReads({"huge picture count",
                 "0100\r\n2000000000\r\nC:\\A\r\n0\r\n100\r\nTrue\r\nTrue\r\nTrue\r\n", Truncated,
                 SettingsField::PictureList,
                 Record("0100", "", {"C:\\A", "0", "100", "True", "True", "True"}, {}, "")});
}

TEST(ReadSettings, ReadsPictureTypeSpellings) {
    struct FlagCase {
        const char* line;
        Flag flag;
    };
    // A flag is true or false in any case, or a number: an optional sign, digits, and optionally a
    // point with digits after it. Zero is Off and anything else On, so 0.5 is On and not cut down
    // to 0. The whole line must fit, unlike a count line, where "2 songs" is 2; "1 0" and "True 1"
    // are therefore invalid.
    const FlagCase cases[] = {
        {"True", On},   {"TRUE", On},    {"tRuE", On},     {" \ttrue ", On}, {"False", Off},
        {"FALSE", Off}, {"false", Off},  {"1", On},        {"-1", On},       {"+7", On},
        {"2.5", On},    {"0.5", On},     {"0", Off},       {"-0", Off},      {"000", Off},
        {"0.00", Off},  {"", Inv},       {"yes", Inv},     {"T", Inv},       {"Truee", Inv},
        {"1e3", Inv},   {"1.", Inv},     {".5", Inv},      {"0x1", Inv},     {"1 0", Inv},
        {"1,5", Inv},   {"-", Inv},      {"True 1", Inv},
    };
    for (const auto& c : cases) {
        // The line under test stands in the JPG place, with different valid values for GIF and BMP
        // behind it. An empty or odd line that was skipped would move these up and show in the
        // checks below.
        const ReadResult r =
            ReadText(std::string("0001\r\n0\r\n1\r\n") + c.line + "\r\nTrue\r\nFalse\r\n");
        EXPECT_EQ(Name(r.Status), "Complete") << c.line;
        EXPECT_EQ(Name(r.Record.JpgFlag), Name(c.flag)) << "[" << c.line << "]";
        // An invalid line is kept as it stood, blanks trimmed, for a save to write back.
        EXPECT_EQ(r.Record.JpgLine, c.flag == Inv ? std::optional<std::string>(c.line) : std::nullopt) << c.line;
        // Valid flags keep no line, so a later save writes them as True or False.
        EXPECT_FALSE(r.Record.GifLine || r.Record.BmpLine);
        EXPECT_EQ(Name(r.Record.GifFlag), "On");
        EXPECT_EQ(Name(r.Record.BmpFlag), "Off");
    }
}

// ---------------------------------------------------------------------------------
// Round trip.

TEST(SettingsFile, ARecordReadsBackEqualAfterWriting) {
    std::vector<std::string> many;
    for (int i = 0; i < 20000; ++i) many.push_back("D:\\Photos\\2019\\IMG_" + std::to_string(i) + ".jpg");
    struct RoundTrip {
        Settings written;
        Settings readBack;  // the fields the mode does not use come back empty
    };
    // The flags here are On or Off, since an invalid one without a kept line is written as False
    // and would come back as Off. The "unused" values show that the writer drops what the mode
    // does not use: if it wrote them, they would shift the lines after them.
    const RoundTrip cases[] = {
        {Record("1000", "C:\\My Pictures", {"unused"}, {"C:\\a.mp3"}, "2000", On, Off, On),
         Record("1000", "C:\\My Pictures", {}, {"C:\\a.mp3"}, "2000", On, Off, On)},
        {Record("0100", "unused", {"C:\\A", "C:\\"}, {}, "", Off, On, Off),
         Record("0100", "", {"C:\\A", "C:\\"}, {}, "", Off, On, Off)},
        {Record("0010", "", {"C:\\a,b.jpg", "C:\\\"q\".gif", "C:\\\xE6\x97\xA5\xC3\xA9.jpg"},
                {"x, \"y\".mp3", "z.mp3"}, "1,5", Off, Off, Off),
         Record("0010", "", {"C:\\a,b.jpg", "C:\\\"q\".gif", "C:\\\xE6\x97\xA5\xC3\xA9.jpg"},
                {"x, \"y\".mp3", "z.mp3"}, "1,5", Off, Off, Off)},
        {Record("0001", "unused", {"unused"}, {"s 1.mp3"}, "abc", On, On, On),
         Record("0001", "", {}, {"s 1.mp3"}, "abc", On, On, On)},
        {Record("0010", "", many, many, "100", On, On, On),
         Record("0010", "", many, many, "100", On, On, On)},
    };
    for (const auto& c : cases) {
        FakeSettingsStorage storage;
        // ASSERT, as reading back after a failed save would compare nothing of use. Both
        // directions go through the same storage, so the reader gets exactly the bytes the writer
        // left.
        ASSERT_TRUE(settings::WriteSettings(storage, kPath, c.written));
        const ReadResult r = settings::ReadSettings(storage, kPath);
        EXPECT_EQ(Name(r.Status), "Complete");
        EXPECT_EQ(Describe(r.Record), Describe(c.readBack));
    }
}

}  // namespace
