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
const std::string kFixed = "1000\r\nC:\\Pics\r\n0\r\n5000\r\nTrue\r\nTrue\r\nTrue\r\n";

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
    storage.files[kPath] = kFixed + "  Shuffle = True \r\nFuture=42\n\r\nlast";
    const settings::ReadResult read = settings::ReadSettings(storage, kPath);
    EXPECT_EQ(read.Status, settings::SettingsStatus::Complete);
    EXPECT_EQ(read.Record.LaterLines, (Lines{"Shuffle = True", "Future=42", "", "last"}));
    ASSERT_TRUE(settings::WriteSettings(storage, kPath, read.Record));
    EXPECT_EQ(storage.files[kPath], kFixed + "Shuffle = True\r\nFuture=42\r\n\r\nlast\r\n");

    // A file of the fixed lines alone has none, and a short one none either.
    storage.files[kPath] = kFixed;
    EXPECT_TRUE(settings::ReadSettings(storage, kPath).Record.LaterLines.empty());
    storage.files[kPath] = "1000\r\nC:\\Pics\r\n";
    EXPECT_TRUE(settings::ReadSettings(storage, kPath).Record.LaterLines.empty());
}

TEST(SettingsChoices, EachChoiceIsReadByItsNameAndValue) {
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

TEST(SettingsChoices, ASaveWritesTheChangedChoicesAndKeepsEveryOtherLineAsItStood) {
    Choices on;
    on.Shuffle = on.Png = on.Fade = true;
    Choices firstRun;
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
        EXPECT_EQ(Marks(settings::ReadChoices(written)), Marks(c.choices));
    }
}

TEST(SettingsChoices, PngWebpHeicAndAvifAddTheirPatterns) {
    Choices c;
    EXPECT_EQ(settings::PicturePatterns("*.jpg;*.gif", c), "*.jpg;*.gif");
    c.Png = true;
    EXPECT_EQ(settings::PicturePatterns("*.jpg;*.gif", c), "*.jpg;*.gif;*.png");
    c.WebP = true;
    EXPECT_EQ(settings::PicturePatterns("*.jpg;*.gif", c), "*.jpg;*.gif;*.png;*.webp");
    c.Png = false;
    EXPECT_EQ(settings::PicturePatterns("*.jpg;*.gif", c), "*.jpg;*.gif;*.webp");
    c.Heic = true;
    EXPECT_EQ(settings::PicturePatterns("*.jpg;*.gif", c), "*.jpg;*.gif;*.webp;*.heic;*.heif;*.hif");
    c.WebP = false;
    c.Avif = true;
    EXPECT_EQ(settings::PicturePatterns("*.jpg;*.gif", c), "*.jpg;*.gif;*.heic;*.heif;*.hif;*.avif");
}

settings::ShowState SampleState() {
    settings::ShowState s;
    s.ModeCode = "0100";
    s.Last = "C:\\A\\sub\\x=1.jpg";
    s.Entry = 3;
    s.EntryText = "C:\\A";
    s.NextEntry = true;
    s.Round = {"C:\\A\\a.jpg", "C:\\A\\sub\\b.jpg", "C:\\a.jpg", "relative.png", "C:\\A\\c\td.jpg", "C:\\A\\ e.jpg "};
    s.Shown = 2;
    return s;
}

TEST(ShowStateFile, WhatIsWrittenReadsBackTheSame) {
    const settings::ShowState states[] = {settings::ShowState{}, SampleState()};
    for (const auto& s : states) {
        const std::string text = settings::WriteShowState(s);
        const std::optional<settings::ShowState> back = settings::ReadShowState(text);
        ASSERT_TRUE(back.has_value()) << text;
        EXPECT_TRUE(*back == s) << text;
    }
    // One folder line for the pictures of a folder.
    const std::string text = settings::WriteShowState(SampleState());
    EXPECT_NE(text.find("Folders=4\r\nC:\\A\\\r\nC:\\A\\sub\\\r\nC:\\\r\n\r\nPictures=6\r\n0\ta.jpg\r\n"),
              std::string::npos)
        << text;
}

TEST(ShowStateFile, AStateThatIsNotExactlyAsWrittenIsNone) {
    const std::string good = settings::WriteShowState(SampleState());
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string t = good;
        const size_t at = t.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return t.replace(at, from.size(), to);
    };
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"another header", replaced("Lumora show state 1", "Lumora show state 2")},
        {"cut short", good.substr(0, good.size() / 2)},
        {"no last line end", good.substr(0, good.size() - 2)},
        {"lone LF line ends", replaced("\r\nMode=", "\nMode=")},
        {"a field missing", replaced("Entry=3\r\n", "")},
        {"fields swapped", replaced("Last=", "Lost=")},
        {"a flag that is no flag", replaced("NextEntry=True", "NextEntry=yes")},
        {"a negative entry other than -1", replaced("Entry=3", "Entry=-3")},
        {"a folder beyond the table", replaced("0\ta.jpg", "4\ta.jpg")},
        {"a picture without its folder", replaced("0\ta.jpg", "a.jpg")},
        {"more shown than the round holds", replaced("Shown=2", "Shown=7")},
        {"a count beyond the text", replaced("Pictures=6", "Pictures=99999999999")},
        {"lines after the end", good + "more\r\n"},
        {"a signed count", replaced("Folders=4", "Folders=+4")},
        {"a lone CR in a value", replaced("Mode=0100", "Mode=01\r00")},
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

TEST(ShowStateFile, ACountAllocatesNothingBeforeItsLinesCome) {
    // Counts that claim tens of thousands of lines, in a text of 64 KB that holds a few.
    const std::string head = "Lumora show state 1\r\nMode=1000\r\nLast=\r\nEntry=-1\r\nEntryText=\r\nNextEntry=False\r\n";
    const std::string padding = std::string(64 << 10, 'x') + "\r\n";
    const std::pair<const char*, std::string> cases[] = {
        {"folders", head + "Folders=30000\r\nC:\\" + padding},
        {"pictures", head + "Folders=1\r\nC:\\\r\nPictures=30000\r\n0\tp.jpg\r\n" + padding},
    };
    for (const auto& [what, text] : cases) {
        AllocationLimit record;
        EXPECT_FALSE(settings::ReadShowState(text).has_value()) << what;
        EXPECT_LT(record.Largest(), 4096u) << what;
    }
}

TEST(ShowStateFile, ARoundBeyondItsLimitsIsNone) {
    const settings::ShowState six = Round(6);
    const std::string text = settings::WriteShowState(six);
    std::size_t bytes = 0;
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
    EXPECT_EQ(settings::MaxStatePictures, 4000000u);
    EXPECT_EQ(settings::MaxStateRoundBytes, 256u << 20);
}

TEST(ShowStateFile, AStateMemoryCannotHoldIsNone) {
    const std::string text = settings::WriteShowState(Round(20000));
    FakeSettingsStorage storage;
    storage.files["C:\\Saver\\Lumora.state"] = text;
    ASSERT_TRUE(settings::LoadShowState(storage, "C:\\Saver\\Lumora.state").has_value());
    for (std::size_t limit : {std::size_t{4096}, text.size() / 2}) {
        AllocationLimit exhausted(limit);
        EXPECT_FALSE(settings::ReadShowState(text).has_value()) << limit;
        EXPECT_FALSE(settings::LoadShowState(storage, "C:\\Saver\\Lumora.state").has_value()) << limit;
    }
}

}  // namespace
