// The choice lines after the BMP line and the show's state file: what the reader makes of
// each kind of line, what a save writes back (a later version's lines kept), and a state
// that is not exactly as written, beyond its limits or too large for memory read as none.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AllocationLimit.h"
#include "FakeSettingsStorage.h"
#include "settings/Choices.h"
#include "settings/Settings.h"
#include "settings/ShowState.h"

namespace {

using Lines = std::vector<std::string>;
using settings::Choices;

const std::string kPath = "C:\\Saver\\Lumora.ini";
// Seven lines, the last one closed by its CRLF, so text appended to it starts at the eighth line,
// where the later lines begin.
const std::string kFixed = "1000\r\nC:\\Pics\r\n0\r\n5000\r\nTrue\r\nTrue\r\nTrue\r\n";

// Folds a Choices into one string that a single comparison checks: sixteen places in a fixed
// order, a letter where the flag is on and a dash where it is off, then a blank and the caption's
// value. Shuffle and Png alone give "S--P------------ Path". A flag added to Choices needs a place
// here and in the strings of the table below, or these tests do not see it.
std::string Marks(const Choices& c) {
    std::string s;
    s += c.Shuffle ? 'S' : '-';
    s += c.Resume ? 'R' : '-';
    s += c.Subfolders ? 'B' : '-';
    s += c.Png ? 'P' : '-';
    s += c.WebP ? 'W' : '-';
    s += c.EveryMonitor ? 'E' : '-';
    s += c.Fade ? 'F' : '-';
    s += c.WholePicture ? 'H' : '-';
    s += c.PassOverBroken ? 'O' : '-';
    s += c.PortraitPairs ? '2' : '-';
    s += c.SoftBackground ? 'G' : '-';
    s += c.StepKeys ? 'K' : '-';
    s += c.Heic ? 'I' : '-';
    s += c.Avif ? 'A' : '-';
    s += c.ByDate ? 'D' : '-';
    s += c.OnThisDay ? 'T' : '-';
    s += std::string(" ") + settings::CaptionValue(c.Caption);
    return s;
}

TEST(SettingsChoices, TheLinesAfterTheBmpLineAreKeptAndWrittenBackAfterIt) {
    FakeSettingsStorage storage;
    // Four later lines, each with its own oddity: blanks around name and value, a lone LF as line
    // end, an empty line, and a last line with no end at all.
    storage.files[kPath] = kFixed + "  Shuffle = True \r\nFuture=42\n\r\nlast";
    const settings::ReadResult read = settings::ReadSettings(storage, kPath);
    EXPECT_EQ(read.Status, settings::SettingsStatus::Complete);
    // Blanks at the ends of a line are gone but those around the equals sign stay, so the line is
    // kept as text and not yet taken apart. The empty line counts as a line of its own.
    EXPECT_EQ(read.Record.LaterLines, (Lines{"Shuffle = True", "Future=42", "", "last"}));
    ASSERT_TRUE(settings::WriteSettings(storage, kPath, read.Record));
    // The save evens out the line ends: the lone LF becomes CRLF and the last line gains an end,
    // while the empty line keeps its place.
    EXPECT_EQ(storage.files[kPath], kFixed + "Shuffle = True\r\nFuture=42\r\n\r\nlast\r\n");

    // A file of the fixed lines alone has none, and a short one none either.
    storage.files[kPath] = kFixed;
    // The CRLF that closes the seventh line must not count as the start of an empty eighth, or
    // each save would add a blank line to the file.
    EXPECT_TRUE(settings::ReadSettings(storage, kPath).Record.LaterLines.empty());
    storage.files[kPath] = "1000\r\nC:\\Pics\r\n";
    EXPECT_TRUE(settings::ReadSettings(storage, kPath).Record.LaterLines.empty());
}

TEST(SettingsChoices, EachChoiceIsReadByItsNameAndValue) {
    // Names and values are taken without regard to case, and a number other than zero is on, so
    // "fade=2.5" sets F. A value such as "yes" reads as off. With two lines of one name the later
    // decides, even when it turns the choice off again.
    const struct {
        Lines lines;
        const char* marks;
    } cases[] = {
        {{}, "---------------- Path"},
        {{"Shuffle=True", "Resume=True", "Subfolders=True", "PNG=True", "WebP=True", "EveryMonitor=True", "Fade=True",
          "WholePicture=True", "PassOverBroken=True", "PortraitPairs=True", "SoftBackground=True", "StepKeys=True",
          "HEIC=True", "AVIF=True", "ByDate=True", "OnThisDay=True", "Caption=Name"},
         "SRBPWEFHO2GKIADT Name"},
        {{"shuffle=true", " png = 1 ", "WEBP=TRUE", "fade=2.5", "heic=1", "Avif=true", "caption = none"},
         "S--PW-F-----IA-- None"},  // case and numbers as flag lines
        {{"Shuffle=False", "Resume=0", "Subfolders=yes", "PNG=", "Fade", "HEIF=True", "Caption=Title"},
         "---------------- Path"},  // off or no value, no such name; a caption of no known kind
        {{"Shuffle=True", "Shuffle=False", "Caption=None", "CAPTION=NameAndDate"},
         "---------------- NameAndDate"},  // the last line of a name counts
        {{"Future=True", "# Shuffle=True", "Shuffle Mode=True", "Captions=Name"},
         "---------------- Path"},  // other names
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.lines));
        EXPECT_EQ(Marks(settings::ReadChoices(c.lines)), c.marks);
    }
}

// WriteChoices first has to know what the old lines say. A choice that already reads as wanted
// keeps its lines untouched, doubles included. A changed one loses all its lines, and if it is now
// on, one line in the standard spelling goes where the first stood, or at the end if there was
// none. So with PNG wanted on, "PNG=yes", which reads as off, becomes "PNG=True", while " fade = 1
// " already reads as on and stays.
TEST(SettingsChoices, ASaveWritesTheChangedChoicesAndKeepsEveryOtherLineAsItStood) {
    Choices on;
    on.Shuffle = on.Png = on.Fade = true;
    Choices firstRun;
    // Set together with a caption, so that one save replaces a line in its place, removes another
    // (StepKeys) and appends two.
    firstRun.WholePicture = firstRun.PassOverBroken = true;
    firstRun.Caption = settings::CaptionKind::Name;
    Choices dated;
    dated.ByDate = dated.OnThisDay = true;
    dated.Caption = settings::CaptionKind::NameAndDate;
    const struct {
        const char* what;
        Lines before;
        Choices choices;
        Lines after;
    } cases[] = {
        {"all off, none before", {}, Choices{}, {}},
        {"appended in their order", {}, on, {"Shuffle=True", "PNG=True", "Fade=True"}},
        {"in the place of their lines; lines turned off go",
         {"Future=1", "fade=yes", "Resume=True", "Other", "PNG=False"},
         on,
         {"Future=1", "Fade=True", "Other", "PNG=True", "Shuffle=True"}},
        {"a name twice, turned on, is written once", {"Shuffle=False", "shuffle=yes"}, on,
         {"Shuffle=True", "PNG=True", "Fade=True"}},
        {"a choice that did not change keeps its lines as they stood",
         {"PNG=yes", " fade = 1 ", "Resume=maybe", "Shuffle=True", "Shuffle=1"}, on,
         {"PNG=True", " fade = 1 ", "Resume=maybe", "Shuffle=True", "Shuffle=1"}},
        {"a value this version does not take stays, read as off", {"PNG=yes", "WebP=on"}, Choices{},
         {"PNG=yes", "WebP=on"}},
        {"all off: only the lines of other names stay", {"Shuffle=True", "x=1", "", "WebP=True"}, Choices{},
         {"x=1", ""}},
        {"the caption's line where it stood, with its value", {"Caption=None", "StepKeys=True"}, firstRun,
         {"Caption=Name", "WholePicture=True", "PassOverBroken=True"}},
        {"the caption of the path has no line", {"x", "Caption=Name"}, Choices{}, {"x"}},
        {"the dates' choices after the others, the caption last", {"Caption=Name"}, dated,
         {"Caption=NameAndDate", "ByDate=True", "OnThisDay=True"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Lines written = settings::WriteChoices(c.choices, c.before);
        EXPECT_EQ(written, c.after);
        // Reading the result back guards the lines left as they stood: a kept "PNG=yes" is only
        // right because it still reads as off.
        EXPECT_EQ(Marks(settings::ReadChoices(written)), Marks(c.choices));
    }
}

// The order of the patterns is fixed and does not follow the order in which the choices are turned
// on or off. The list passed in stays in front, unchanged.
TEST(SettingsChoices, PngWebpHeicAndAvifAddTheirPatterns) {
    Choices c;
    EXPECT_EQ(settings::PicturePatterns("*.jpg;*.gif", c), "*.jpg;*.gif");
    c.Png = true;
    EXPECT_EQ(settings::PicturePatterns("*.jpg;*.gif", c), "*.jpg;*.gif;*.png");
    c.WebP = true;
    EXPECT_EQ(settings::PicturePatterns("*.jpg;*.gif", c), "*.jpg;*.gif;*.png;*.webp");
    c.Png = false;
    EXPECT_EQ(settings::PicturePatterns("*.jpg;*.gif", c), "*.jpg;*.gif;*.webp");
    // One choice brings three patterns, since these pictures go by three file endings.
    c.Heic = true;
    EXPECT_EQ(settings::PicturePatterns("*.jpg;*.gif", c), "*.jpg;*.gif;*.webp;*.heic;*.heif;*.hif");
    c.WebP = false;
    c.Avif = true;
    EXPECT_EQ(settings::PicturePatterns("*.jpg;*.gif", c), "*.jpg;*.gif;*.heic;*.heif;*.hif;*.avif");
}

// A state made of awkward values: an equals sign inside Last, a tab and outer blanks inside
// picture names, a picture directly in the root of a drive and one with no folder at all. A reader
// that trims values or splits at the wrong character does not get it back.
settings::ShowState SampleState() {
    settings::ShowState s;
    s.ModeCode = "0100";
    s.Last = "C:\\A\\sub\\x=1.jpg";
    s.Entry = 3;
    s.EntryText = "C:\\A";
    s.NextEntry = true;
    s.Round = {"C:\\A\\a.jpg", "C:\\A\\sub\\b.jpg", "C:\\a.jpg", "relative.png", "C:\\A\\c\td.jpg", "C:\\A\\ e.jpg "};
    // The first two pictures of Round have been shown and the one at index 2 is next, so the
    // second kind of file starts its list there and wraps round to index 0.
    s.Shown = 2;
    return s;
}

// SampleState as the first kind of state file had it: its round before its place in it.
const char* const kFirstKindSample =
    "Lumora show state 1\r\nMode=0100\r\nLast=C:\\A\\sub\\x=1.jpg\r\nEntry=3\r\nEntryText=C:\\A\r\n"
    "NextEntry=True\r\nFolders=4\r\nC:\\A\\\r\nC:\\A\\sub\\\r\nC:\\\r\n\r\nPictures=6\r\n0\ta.jpg\r\n"
    "1\tb.jpg\r\n2\ta.jpg\r\n3\trelative.png\r\n0\tc\td.jpg\r\n0\t e.jpg \r\nShown=2\r\n";

TEST(ShowStateFile, WhatIsWrittenReadsBackTheSame) {
    // The default state covers an empty round, the sample a round begun part way with names that
    // are hard to keep.
    const settings::ShowState states[] = {settings::ShowState{}, SampleState()};
    for (const auto& s : states) {
        const std::string text = settings::WriteShowState(s);
        const std::optional<settings::ShowState> back = settings::ReadShowState(text);
        ASSERT_TRUE(back.has_value()) << text;
        EXPECT_TRUE(*back == s) << text;
    }
    // Both counts with the fields; the pictures to come before those shown; a folder's
    // line before its first picture.
    const std::string text = settings::WriteShowState(SampleState());
    const std::string round =
        "NextEntry=True\r\nPictures=6\r\nShown=2\r\nFolder=C:\\\r\n0\ta.jpg\r\nFolder=\r\n1\trelative.png\r\n"
        "Folder=C:\\A\\\r\n2\tc\td.jpg\r\n2\t e.jpg \r\n2\ta.jpg\r\nFolder=C:\\A\\sub\\\r\n3\tb.jpg\r\n";
    // Must stop the test if the text is too short: the subtraction below is unsigned and would
    // wrap to a huge position, at which substr throws.
    ASSERT_GE(text.size(), round.size());
    EXPECT_EQ(text.substr(text.size() - round.size()), round) << text;
    // A file of the first kind still reads.
    const std::optional<settings::ShowState> first = settings::ReadShowState(kFirstKindSample);
    ASSERT_TRUE(first.has_value());
    // The first kind lists the round from its start and the second from the next picture, yet both
    // must give the same Round and Shown.
    EXPECT_TRUE(*first == SampleState());
}

TEST(ShowStateFile, AStateThatIsNotExactlyAsWrittenIsNone) {
    // Changes the first place where the text occurs and leaves the rest alone. The check on find
    // names a text that is no longer in the file, since replace at npos only throws.
    auto replaced = [](const std::string& good, const std::string& from, const std::string& to) {
        std::string t = good;
        const size_t at = t.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return t.replace(at, from.size(), to);
    };
    const std::string good = settings::WriteShowState(SampleState());
    auto changed = [&](const std::string& from, const std::string& to) { return replaced(good, from, to); };
    const std::string first = kFirstKindSample;
    auto changedFirst = [&](const std::string& from, const std::string& to) { return replaced(first, from, to); };
    // Each text has one thing wrong, so a case shows that this one rule is kept. "1\ta.jpg" names
    // folder 1 while only folder 0 has had its line. In the first kind the four folders are
    // numbered 0 to 3, so 4 is past the table. Shown=7 goes beyond the six pictures counted.
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"another header", changed("Lumora show state 2", "Lumora show state 3")},
        {"cut short", good.substr(0, good.size() / 2)},
        {"no last line end", good.substr(0, good.size() - 2)},
        {"lone LF line ends", changed("\r\nMode=", "\nMode=")},
        {"a field missing", changed("Entry=3\r\n", "")},
        {"fields swapped", changed("Last=", "Lost=")},
        {"a flag that is no flag", changed("NextEntry=True", "NextEntry=yes")},
        {"a negative entry other than -1", changed("Entry=3", "Entry=-3")},
        {"a folder not named yet", changed("0\ta.jpg", "1\ta.jpg")},
        {"a picture without its folder", changed("0\ta.jpg", "a.jpg")},
        {"more shown than the round holds", changed("Shown=2", "Shown=7")},
        {"fewer pictures than counted", changed("Pictures=6", "Pictures=7")},
        {"more pictures than counted", changed("Pictures=6", "Pictures=5")},
        {"a count beyond the text", changed("Pictures=6", "Pictures=99999999999")},
        {"lines after the end", good + "more\r\n"},
        {"a signed count", changed("Pictures=6", "Pictures=+6")},
        {"a lone CR in a value", changed("Mode=0100", "Mode=01\r00")},
        {"the first kind cut short", first.substr(0, first.size() / 2)},
        {"the first kind, a folder beyond the table", changedFirst("0\ta.jpg", "4\ta.jpg")},
        {"the first kind, more shown than the round holds", changedFirst("Shown=2", "Shown=7")},
        {"the first kind, lines after the end", first + "more\r\n"},
        {"the first kind, a signed count", changedFirst("Folders=4", "Folders=+4")},
    };
    for (const auto& [what, text] : cases) EXPECT_FALSE(settings::ReadShowState(text).has_value()) << what;
}

// A state of a shuffled round of n pictures, two a folder.
settings::ShowState Round(std::size_t n, const std::string& folder = "C:\\P") {
    settings::ShowState s;
    s.ModeCode = "1000";
    for (std::size_t i = 0; i < n; ++i) s.Round.push_back(folder + std::to_string(i / 2) + "\\p" + std::to_string(i) + ".jpg");
    return s;
}

// A show reads where it stood and its next pictures from the first piece of a long
// round, the rest as it asks for them: those to come in their order, then those shown.
TEST(ShowStateFile, AShowReadsWhereItStoodAndItsNextPicturesBeforeTheRestOfTheRound) {
    settings::ShowState saved = Round(100000);
    saved.Shown = 40000;
    // With 40000 shown, index 39999 is the last one seen and index 40000 the first to come.
    saved.Last = saved.Round[39999];
    const std::string path = "C:\\Saver\\Lumora.state";
    FakeSettingsStorage storage;
    storage.pieceSize = 4096;
    storage.files[path] = settings::WriteShowState(saved);
    const std::unique_ptr<settings::ShowStateReader> reader = settings::OpenShowState(storage, path);
    ASSERT_TRUE(reader && reader->Head());
    EXPECT_EQ(reader->Head()->Last, saved.Last);
    EXPECT_EQ(reader->Head()->Shown, 40000u);
    // The head carries the fields and the counts but no pictures. These come only through
    // ReadRound, and the size of the round is known from its count before its lines are read.
    EXPECT_TRUE(reader->Head()->Round.empty());
    EXPECT_EQ(reader->RoundSize(), 100000u);
    std::vector<std::string> coming, shown;
    // The number is how many pictures to hand out at most in this call. They are added to the two
    // lists, and true means that there may be more to read.
    EXPECT_TRUE(reader->ReadRound(2, coming, shown));
    EXPECT_EQ(coming, (std::vector<std::string>{saved.Round[40000], saved.Round[40001]}));
    // Two pieces of 4096 bytes have to be enough for the head and the first two pictures. A reader
    // that takes in the whole file first fails here, though its pictures would be right.
    EXPECT_LE(storage.bytesRead, 8192u) << "of " << storage.files[path].size();
    // Goes on with the same two lists, so at the end they hold the whole round, the two pictures
    // read above included.
    while (reader->ReadRound(7000, coming, shown)) {
    }
    // ReadRound returns false at the end of the round as well as at damage, so Damaged has to be
    // asked to tell the two apart.
    EXPECT_FALSE(reader->Damaged());
    EXPECT_EQ(shown, std::vector<std::string>(saved.Round.begin(), saved.Round.begin() + 40000));
    EXPECT_EQ(coming, std::vector<std::string>(saved.Round.begin() + 40000, saved.Round.end()));
}

// A file of the first kind is read whole at once, then handed out in the same order.
// Damage found part way through a round of the second kind ends it there: the pictures
// before it are as the file has them.
TEST(ShowStateFile, AShowTakesAFileOfTheFirstKindWholeAndARoundDamagedPartWayUpToTheDamage) {
    settings::ShowState ten = Round(10);
    // The file lists p4 to p9 and then p0 to p3, so a cut after p6 leaves three pictures to come
    // and none shown, and a cut after p1 leaves all six to come and two shown.
    ten.Shown = 4;
    const std::string good = settings::WriteShowState(ten);
    // Cuts right after a whole line, so each line that is left is well formed and only the count
    // of ten tells that some are gone.
    auto upTo = [&](const std::string& line) { return good.substr(0, good.find(line) + line.size()); };
    const struct {
        const char* what;
        std::string text;
        std::vector<std::string> coming, shown;
        bool damaged;
    } cases[] = {
        {"the first kind", kFirstKindSample, {"C:\\a.jpg", "relative.png", "C:\\A\\c\td.jpg", "C:\\A\\ e.jpg "},
         {"C:\\A\\a.jpg", "C:\\A\\sub\\b.jpg"}, false},
        {"cut after its eighth picture", upTo("p1.jpg\r\n"),
         {"C:\\P2\\p4.jpg", "C:\\P2\\p5.jpg", "C:\\P3\\p6.jpg", "C:\\P3\\p7.jpg", "C:\\P4\\p8.jpg", "C:\\P4\\p9.jpg"},
         {"C:\\P0\\p0.jpg", "C:\\P0\\p1.jpg"}, true},
        {"cut after its third picture", upTo("p6.jpg\r\n"), {"C:\\P2\\p4.jpg", "C:\\P2\\p5.jpg", "C:\\P3\\p6.jpg"}, {},
         true},
        {"lines after the end", good + "more\r\n", {}, {}, true},
    };
    for (const auto& c : cases) {
        FakeSettingsStorage storage;
        // Shorter than most lines: the header of 19 characters alone spans three pieces, so lines
        // must be put together across reads.
        storage.pieceSize = 7;
        storage.files["s"] = c.text;
        const std::unique_ptr<settings::ShowStateReader> reader = settings::OpenShowState(storage, "s");
        // The head is there even for the damaged files, because the fields and counts stand before
        // the round and are intact.
        ASSERT_TRUE(reader && reader->Head()) << c.what;
        std::vector<std::string> coming, shown;
        while (reader->ReadRound(3, coming, shown)) {
        }
        EXPECT_EQ(reader->Damaged(), c.damaged) << c.what;
        if (c.coming.empty()) continue;  // only where the damage is looked at
        EXPECT_EQ(coming, c.coming) << c.what;
        EXPECT_EQ(shown, c.shown) << c.what;
    }
}

TEST(ShowStateFile, ACountAllocatesNothingBeforeItsLinesCome) {
    // Counts that claim tens of thousands of lines, in a text of 64 KB that holds a few.
    const std::string fields = "Mode=1000\r\nLast=\r\nEntry=-1\r\nEntryText=\r\nNextEntry=False\r\n";
    const std::string first = "Lumora show state 1\r\n" + fields, second = "Lumora show state 2\r\n" + fields;
    // Makes the claimed counts look possible: 30000 bare line ends take 60000 bytes, fewer than
    // the 65536 here, so comparing the count with the size of the text is not enough to refuse it.
    const std::string padding = std::string(64 << 10, 'x') + "\r\n";
    const std::pair<const char*, std::string> cases[] = {
        {"folders", first + "Folders=30000\r\nC:\\" + padding},
        {"pictures", first + "Folders=1\r\nC:\\\r\nPictures=30000\r\n0\tp.jpg\r\n" + padding},
        {"pictures of the second kind", second + "Pictures=30000\r\nShown=0\r\nFolder=C:\\\r\n0\tp.jpg\r\n" + padding},
    };
    for (const auto& [what, text] : cases) {
        AllocationLimit record;
        EXPECT_FALSE(settings::ReadShowState(text).has_value()) << what;
        // Room set aside for 30000 entries would pass 4096 bytes even at one byte an entry. The
        // long line of padding must not be copied before it is refused either.
        EXPECT_LT(record.Largest(), 4096u) << what;
    }
}

TEST(ShowStateFile, ARoundBeyondItsLimitsIsNone) {
    const settings::ShowState six = Round(6);
    const std::string text = settings::WriteShowState(six);
    std::size_t bytes = 0;
    // The limit is measured in whole paths, folder included: six paths of 12 characters make 72
    // bytes. Both limits are inclusive, so 6 and 72 are read, while 5 pictures or 71 bytes are one
    // too few.
    for (const std::string& picture : six.Round) bytes += picture.size();
    const struct {
        settings::StateLimits limits;
        bool read;
    } cases[] = {{{6, bytes}, true}, {{5, bytes}, false}, {{6, bytes - 1}, false}};
    for (const auto& c : cases)
        EXPECT_EQ(settings::ReadShowState(text, c.limits).has_value(), c.read)
            << c.limits.Pictures << " pictures, " << c.limits.RoundBytes << " bytes";

    // A folder of a long name stands for its whole path in every picture of it.
    const std::string longFolder = settings::WriteShowState(Round(4, "C:\\" + std::string(1 << 20, 'f')));
    EXPECT_TRUE(settings::ReadShowState(longFolder, {4, 5 << 20}).has_value());
    EXPECT_FALSE(settings::ReadShowState(longFolder, {4, 3 << 20}).has_value());
    // Fixes the limits at four million pictures and 256 MiB of paths, so a change to either
    // constant has to be made here too.
    EXPECT_EQ(settings::MaxStatePictures, 4000000u);
    EXPECT_EQ(settings::MaxStateRoundBytes, 256u << 20);
}

TEST(ShowStateFile, AStateMemoryCannotHoldIsNone) {
    const std::string text = settings::WriteShowState(Round(20000));
    FakeSettingsStorage storage;
    storage.files["C:\\Saver\\Lumora.state"] = text;
    // Shows that the file loads when memory is not limited, so the refusals below come from the
    // limit and not from the text.
    ASSERT_TRUE(settings::LoadShowState(storage, "C:\\Saver\\Lumora.state").has_value());
    // One limit is far below what the round needs, the other grows with the text. In both cases
    // the failed allocation has to end as an empty result, as an exception that got out would fail
    // the test.
    for (std::size_t limit : {std::size_t{4096}, text.size() / 2}) {
        AllocationLimit exhausted(limit);
        EXPECT_FALSE(settings::ReadShowState(text).has_value()) << limit;
        EXPECT_FALSE(settings::LoadShowState(storage, "C:\\Saver\\Lumora.state").has_value()) << limit;
    }
}

}  // namespace
