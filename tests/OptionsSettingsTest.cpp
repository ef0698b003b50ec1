// The options window and the settings file: what loading makes of each kind of file,
// the fallback's exact effects, and what Accept then writes; saving once, and a save
// that fails.
#include <gtest/gtest.h>

#include <functional>

#include "OptionsRun.h"

namespace {

using Strings = std::vector<std::string>;

// The lines of a file, each ended by CR LF.
std::string Text(const Strings& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    return text;
}

// What a window shows after loading.
struct Shown {
    int mode;
    int page;  // the visible mode page: 0 or 1
    Strings list1, list2;
    std::string duration;
    std::string types;  // "JGB" with "-" for a cleared check mark
    std::string dirHolder;
    std::string dir1, dir23;  // where Dir1 and both Dir2 and Dir3 are
};

Shown Read(options::Options& w) {
    std::string types;
    types += w.MnuJpg.Checked() ? "J" : "-";
    types += w.MnuGif.Checked() ? "G" : "-";
    types += w.MnuBmp.Checked() ? "B" : "-";
    EXPECT_NE(w.ModeData(0).Visible(), w.ModeData(1).Visible());
    EXPECT_EQ(w.Dir2.Path(), w.Dir3.Path());
    EXPECT_EQ(w.File1.Path(), w.Dir1.Path());
    EXPECT_EQ(w.File2.Path(), w.Dir2.Path());
    EXPECT_EQ(w.File3.Path(), w.Dir3.Path());
    return Shown{w.Modes.Selected(), w.ModeData(1).Visible() ? 1 : 0, w.List1.Items(), w.List2.Items(),
                 w.MyDuration.Caption(), types, w.DirHolder.Caption(), w.Dir1.Path(), w.Dir2.Path()};
}

std::string Describe(const Shown& s) {
    auto list = [](const Strings& l) {
        std::string out = "[";
        for (const auto& e : l) out += (out.size() > 1 ? "," : "") + e;
        return out + "]";
    };
    return "mode " + std::to_string(s.mode) + ", page " + std::to_string(s.page) + ", List1 " + list(s.list1) +
           ", List2 " + list(s.list2) + ", '" + s.duration + "', " + s.types + ", DirHolder '" + s.dirHolder +
           "', Dir1 " + s.dir1 + ", Dir2/3 " + s.dir23;
}

// The fallback's state when nothing of the file was applied.
Shown Fallback(Strings songs = {}) {
    return Shown{0, 0, {}, std::move(songs), "1000 Ms", "JGB", "", "C:\\Work", "C:\\Work"};
}

struct LoadCase {
    const char* name;
    std::optional<Strings> file;  // nothing: no settings file
    Shown shown;
    Strings accepted;  // the lines Accept then writes
};

TEST(OptionsSettings, LoadingEachKindOfFileAndWhatAcceptThenWrites) {
    const Strings defaults{"0", "1000", "True", "True", "True"};  // no songs, the fallback's values
    const LoadCase cases[] = {
        {"no file", std::nullopt, Fallback(), {"1000", "", "0", "1000", "True", "True", "True"}},
        {"single directory",
         Strings{"1000", "C:\\Pics", "1", "C:\\Music\\one.mp3", "2500", "True", "False", "true"},
         {0, 0, {}, {"C:\\Music\\one.mp3"}, "2500 Ms", "J-B", "C:\\Pics", "C:\\Pics", "C:\\"},
         {"1000", "C:\\Pics", "1", "C:\\Music\\one.mp3", "2500", "True", "False", "True"}},
        {"multi-directory",
         Strings{"0100", "2", "D:\\Photos", "C:\\Pics", "0", "3000", "False", "1", "0"},
         {1, 1, {"D:\\Photos", "C:\\Pics"}, {}, "3000 Ms", "-G-", "C:\\", "C:\\", "C:\\"},
         {"0100", "2", "D:\\Photos", "C:\\Pics", "0", "3000", "False", "True", "False"}},
        {"custom list",
         Strings{"0010", "1", "C:\\Pics\\a.jpg", "2", "C:\\1.mp3", "C:\\2.mp3", "", "True", "True", "True"},
         {2, 1, {"C:\\Pics\\a.jpg"}, {"C:\\1.mp3", "C:\\2.mp3"}, " Ms", "JGB", "C:\\", "C:\\", "C:\\"},
         {"0010", "1", "C:\\Pics\\a.jpg", "2", "C:\\1.mp3", "C:\\2.mp3", "", "True", "True", "True"}},
        {"complete drive: selected though the user cannot, and no mode data written",
         Strings{"0001", "0", "900", "True", "True", "False"},
         {3, 0, {}, {}, "900 Ms", "JG-", "C:\\", "C:\\", "C:\\"},
         {"0001", "0", "900", "True", "True", "False"}},
        {"a mode line that is no code: mode 0 stays, the rest is applied",
         Strings{"1100", "1", "C:\\1.mp3", "abc", "True", "True", "True"},
         {0, 0, {}, {"C:\\1.mp3"}, "abc Ms", "JGB", "C:\\", "C:\\", "C:\\"},
         {"1000", "C:\\", "1", "C:\\1.mp3", "abc", "True", "True", "True"}},
        {"a directory that no longer exists: nothing after the mode",
         Strings{"1000", "C:\\Gone", "1", "C:\\1.mp3", "2500", "True", "True", "True"}, Fallback(),
         {"1000", "", "0", "1000", "True", "True", "True"}},
        {"a directory on a drive that is not ready: the same, silently",
         Strings{"1000", "D:\\Photos", "0", "2500", "True", "True", "True"}, Fallback(),
         {"1000", "", "0", "1000", "True", "True", "True"}},
        {"an empty directory leaves Dir1 to the start directories",
         Strings{"1000", "", "0", "2500", "False", "True", "True"},
         {0, 0, {}, {}, "2500 Ms", "-GB", "C:\\", "C:\\", "C:\\"},
         {"1000", "C:\\", "0", "2500", "False", "True", "True"}},
    };
    for (const LoadCase& c : cases) {
        OptionsRun run;
        run.files.unreadable["D:\\Photos"] = "The device is not ready.";
        if (c.file) run.Settings(*c.file);
        options::Options& w = run.Open();
        EXPECT_EQ(Describe(Read(w)), Describe(c.shown)) << c.name;
        EXPECT_TRUE(run.dialogs.messages.empty()) << c.name;
        EXPECT_EQ(run.storage.writes, 0) << c.name;

        w.Command1.Click();
        EXPECT_TRUE(run.dialogs.questions.empty()) << c.name;
        EXPECT_EQ(run.storage.files[OptionsRun::IniPath], Text(c.accepted)) << c.name;
        EXPECT_TRUE(w.Unloaded()) << c.name;
    }
}

// A file the window cannot read whole: the show reads it as far as it goes, and so does
// the window, which says what it could not read and keeps every line it did not change.
// (Falling back to mode 0 and 1000 ms instead would lose the mode, its list, the duration
// and the choices on Accept.)
TEST(OptionsSettings, AFileThatCannotBeReadWholeIsSaidAndKeptAsFarAsItGoes) {
    const std::string read = "Lumora|Not all of the settings in C:\\Saver\\Lumora.ini could be read.\n\n";
    const std::string asks = " Accept asks before it replaces that file.";
    const std::string keeps = " Accept keeps such a line as it stands unless you change its tick.";
    auto endsBefore = [&](const std::string& where) {
        return read + "The file ends " + where +
               ". The window shows what comes before, and the settings it starts with for the rest." + asks;
    };
    const std::string question = "Lumora|C:\\Saver\\Lumora.ini ended early when this window opened, so the window "
                                 "shows the settings it starts with for what was missing.\n\nReplace the file with "
                                 "the settings shown here?";
    struct Case {
        const char* name;
        Strings file;
        Shown shown;
        std::string message;
        bool asks;
        Strings accepted;  // the lines Accept writes (after Yes, when it asks)
    };
    const Case cases[] = {
        {"an invalid JPG flag: the rest is read as the show reads it",
         {"0100", "1", "C:\\Pics", "1", "C:\\1.mp3", "2500", "yes", "False", "False"},
         {1, 1, {"C:\\Pics"}, {"C:\\1.mp3"}, "2500 Ms", "J--", "C:\\", "C:\\", "C:\\"},
         read + "The JPG line reads \"yes\", neither True nor False: JPG is shown ticked." + keeps, false,
         {"0100", "1", "C:\\Pics", "1", "C:\\1.mp3", "2500", "yes", "False", "False"}},
        {"an invalid GIF flag after a directory",
         {"1000", "C:\\Pics", "1", "C:\\1.mp3", "2500", "False", "yes", "False"},
         {0, 0, {}, {"C:\\1.mp3"}, "2500 Ms", "-G-", "C:\\Pics", "C:\\Pics", "C:\\"},
         read + "The GIF line reads \"yes\", neither True nor False: GIF is shown ticked." + keeps, false,
         {"1000", "C:\\Pics", "1", "C:\\1.mp3", "2500", "False", "yes", "False"}},
        {"two invalid flags, one of them empty", {"0010", "0", "0", "2500", "1", "no", ""},
         {2, 1, {}, {}, "2500 Ms", "JGB", "C:\\", "C:\\", "C:\\"},
         read + "The GIF line reads \"no\", neither True nor False: GIF is shown ticked. The BMP line is empty, "
                "neither True nor False: BMP is shown ticked." + keeps,
         false, {"0010", "0", "0", "2500", "True", "no", ""}},
        {"an empty file", {}, Fallback(),
         read + "The file is empty. The window shows the settings it starts with." + asks, true,
         {"1000", "", "0", "1000", "True", "True", "True"}},
        {"cut short in the picture list: the mode and the entries read stay", {"0010", "2", "C:\\Pics\\a.jpg"},
         {2, 1, {"C:\\Pics\\a.jpg"}, {}, "1000 Ms", "JGB", "", "C:\\Work", "C:\\Work"},
         endsBefore("before its list of pictures is complete"), true,
         {"0010", "1", "C:\\Pics\\a.jpg", "0", "1000", "True", "True", "True"}},
        {"cut short in the song list: the songs read stay",
         {"0100", "1", "C:\\Pics", "3", "C:\\1.mp3", "C:\\2.mp3"},
         {1, 1, {"C:\\Pics"}, {"C:\\1.mp3", "C:\\2.mp3"}, "1000 Ms", "JGB", "", "C:\\Work", "C:\\Work"},
         endsBefore("before its list of songs is complete"), true,
         {"0100", "1", "C:\\Pics", "2", "C:\\1.mp3", "C:\\2.mp3", "1000", "True", "True", "True"}},
        {"cut short before the duration", {"1000", "C:\\Pics", "1", "C:\\1.mp3"},
         {0, 0, {}, {"C:\\1.mp3"}, "1000 Ms", "JGB", "C:\\Pics", "C:\\Pics", "C:\\Work"},
         endsBefore("before the picture duration line"), true,
         {"1000", "C:\\Pics", "1", "C:\\1.mp3", "1000", "True", "True", "True"}},
        {"cut short after the JPG line: the duration and the flag read stay", {"0001", "0", "750", "False"},
         {3, 0, {}, {}, "750 Ms", "-GB", "", "C:\\Work", "C:\\Work"}, endsBefore("before the GIF line"), true,
         {"0001", "0", "750", "False", "True", "True"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OptionsRun run;
        run.Settings(c.file);
        options::Options& w = run.Open();
        EXPECT_EQ(Describe(Read(w)), Describe(c.shown));
        EXPECT_EQ(run.dialogs.messages, Strings{c.message});
        EXPECT_EQ(run.dialogs.icons, std::vector<toolkit::MessageIcon>{toolkit::MessageIcon::Warning});

        if (c.asks) {
            // No: nothing is written and the window stays.
            w.Command1.Click();
            EXPECT_EQ(run.dialogs.questions, Strings{question});
            EXPECT_EQ(run.storage.writes, 0);
            EXPECT_FALSE(w.Unloaded());
            run.dialogs.yesNo = {true};
        }
        w.Command1.Click();
        EXPECT_EQ(run.dialogs.questions.size(), c.asks ? 2u : 0u);
        EXPECT_EQ(run.storage.files[OptionsRun::IniPath], Text(c.accepted));
        EXPECT_TRUE(w.Unloaded());
    }

    // A tick changed from what the load showed writes the flag as the tick says.
    OptionsRun run;
    run.Settings({"0001", "0", "900", "yes", "maybe", "True"});
    options::Options& w = run.Open();
    w.MnuJpg.Click();
    w.MnuGif.Click();
    w.MnuGif.Click();  // back as it was
    w.Command1.Click();
    EXPECT_EQ(run.storage.files[OptionsRun::IniPath], Text({"0001", "0", "900", "False", "maybe", "True"}));
}

TEST(OptionsSettings, AcceptWritesTheControlsAsTheyStand) {
    struct Case {
        const char* name;
        std::function<void(options::Options&)> edit;
        Strings written;
    } cases[] = {
        {"an empty duration, from a file", [](options::Options& w) { w.MyDuration.SetCaption(" Ms"); },
         {"0001", "0", "", "True", "True", "True"}},
        {"a duration typed", [](options::Options& w) { w.MyDuration.SetCaption("2500 Ms"); },
         {"0001", "0", "2500", "True", "True", "True"}},
        {"every picture type cleared",
         [](options::Options& w) {
             for (auto* type : {&w.MnuJpg, &w.MnuGif, &w.MnuBmp}) type->Click();
         },
         {"0001", "0", "900", "False", "False", "False"}},
        {"a custom list and songs, in list order, the same entry twice",
         [](options::Options& w) {
             w.Modes(2).UserClicked();
             for (const char* p : {"C:\\b.jpg", "C:\\a.jpg", "C:\\b.jpg"}) w.List1.AddItem(p);
             w.List2.AddItem("C:\\z.mp3");
             w.List2.AddItem("C:\\y.mp3");
         },
         {"0010", "3", "C:\\b.jpg", "C:\\a.jpg", "C:\\b.jpg", "2", "C:\\z.mp3", "C:\\y.mp3", "900", "True",
          "True", "True"}},
        {"single directory: the directory DirHolder shows",
         [](options::Options& w) {
             w.Modes(0).UserClicked();
             w.Dir1.SetPath("C:\\Pics");
         },
         {"1000", "C:\\Pics", "0", "900", "True", "True", "True"}},
    };
    for (bool mp3Page : {false, true}) {
        for (const Case& c : cases) {
            OptionsRun run;
            run.Settings({"0001", "0", "900", "True", "True", "True"});
            options::Options& w = run.Open();
            c.edit(w);
            (mp3Page ? w.Command3 : w.Command1).Click();
            EXPECT_EQ(run.storage.files[OptionsRun::IniPath], Text(c.written)) << c.name;
            EXPECT_TRUE(w.Saved) << c.name;
            EXPECT_TRUE(w.Unloaded()) << c.name;
            EXPECT_TRUE(run.windows.peer.destroyed) << c.name;
        }
    }
}

TEST(OptionsSettings, SaveOptionsWritesOnceAWindow) {
    OptionsRun run;
    options::Options& w = run.Open();
    w.SaveOptions();
    EXPECT_TRUE(w.Saved);
    EXPECT_FALSE(w.Unloaded());  // SaveOptions itself does not close
    const std::string first = run.storage.files[OptionsRun::IniPath];
    const int reads = run.storage.reads;

    w.List2.AddItem("C:\\later.mp3");
    w.SaveOptions();
    w.Command3.Click();  // closes without writing again
    EXPECT_EQ(run.storage.writes, 1);
    EXPECT_EQ(run.storage.reads, reads);
    EXPECT_EQ(run.storage.files[OptionsRun::IniPath], first);
    EXPECT_TRUE(w.Unloaded());
}

TEST(OptionsSettings, AFailedSaveIsReportedAndTheWindowStaysOpenWithEveryEdit) {
    OptionsRun run;
    run.storage.files[OptionsRun::IniPath] = Text({"0001", "0", "900", "True", "True", "True"});
    options::Options& w = run.Open();
    w.Modes(1).UserClicked();
    w.List1.AddItem("C:\\Pics");
    w.List2.AddItem("C:\\1.mp3");
    run.storage.failWrites = true;
    run.storage.failReason = "The file is read-only.";

    w.Command1.Click();
    EXPECT_EQ(run.dialogs.messages,
              Strings{"Lumora|The settings could not be saved in C:\\Saver\\Lumora.ini.\n\nThe file is "
                      "read-only.\n\nYour choices are still in the window: put the cause right and choose "
                      "Accept again."});
    EXPECT_FALSE(w.Saved);
    EXPECT_FALSE(w.Unloaded());
    EXPECT_FALSE(run.windows.peer.destroyed);
    EXPECT_EQ(w.Modes.Selected(), 1);
    EXPECT_EQ(w.List1.Items(), Strings{"C:\\Pics"});
    EXPECT_EQ(w.List2.Items(), Strings{"C:\\1.mp3"});
    EXPECT_EQ(run.storage.files[OptionsRun::IniPath], Text({"0001", "0", "900", "True", "True", "True"}));

    // Once the cause is gone, Accept saves and closes.
    run.storage.failWrites = false;
    w.Command3.Click();
    EXPECT_TRUE(w.Saved);
    EXPECT_TRUE(w.Unloaded());
    EXPECT_EQ(run.storage.files[OptionsRun::IniPath],
              Text({"0100", "1", "C:\\Pics", "1", "C:\\1.mp3", "900", "True", "True", "True"}));
    EXPECT_EQ(run.dialogs.messages.size(), 1u);
}

// Defaults saved unasked over a file that could not be read would lose what it holds.
TEST(OptionsSettings, AFileThatIsThereButCannotBeReadIsReportedAndAcceptAsksBeforeReplacingIt) {
    const std::string held = Text({"0001", "1", "C:\\1.mp3", "900", "True", "True", "True"});
    const std::string question = "Lumora|C:\\Saver\\Lumora.ini could not be read when this window opened, so the "
                                 "settings it holds are not the ones shown here.\n\nReplace them with the "
                                 "settings shown here?";
    struct Case {
        const char* name;
        std::function<void(FakeSettingsStorage&)> spoil, mend;
        std::string reason;
    } cases[] = {
        {"locked by another program",
         [](FakeSettingsStorage& s) {
             s.unreadable[OptionsRun::IniPath] =
                 "The process cannot access the file because it is being used by another process.";
         },
         [](FakeSettingsStorage& s) { s.unreadable.clear(); },
         "The process cannot access the file because it is being used by another process."},
        {"a read error partway",
         [](FakeSettingsStorage& s) {
             s.pieceSize = 8;
             s.failReadAt = 16;
         },
         [](FakeSettingsStorage& s) { s.failReadAt = std::string::npos; }, "The device is not ready."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OptionsRun run;
        run.storage.files[OptionsRun::IniPath] = held;
        c.spoil(run.storage);
        options::Options& w = run.Open();
        EXPECT_EQ(run.dialogs.messages,
                  Strings{"Lumora|The settings could not be read from C:\\Saver\\Lumora.ini.\n\n" + c.reason +
                          "\n\nThe window opens with the settings it starts with; Accept asks before it "
                          "replaces that file."});
        EXPECT_EQ(Describe(Read(w)), Describe(Fallback()));
        c.mend(run.storage);

        // No: nothing is written and the window stays.
        w.Command1.Click();
        EXPECT_EQ(run.dialogs.questions, Strings{question});
        EXPECT_EQ(run.storage.writes, 0);
        EXPECT_FALSE(w.Saved);
        EXPECT_FALSE(w.Unloaded());
        EXPECT_EQ(run.storage.files[OptionsRun::IniPath], held);

        // Yes, but the save fails: asked once, the next Accept saves without asking again.
        run.dialogs.yesNo = {true};
        run.storage.failWrites = true;
        w.Command3.Click();
        EXPECT_EQ(run.dialogs.questions.size(), 2u);
        EXPECT_EQ(run.dialogs.messages.size(), 2u);
        EXPECT_FALSE(w.Unloaded());
        run.storage.failWrites = false;
        w.Command3.Click();
        EXPECT_EQ(run.dialogs.questions.size(), 2u);
        EXPECT_TRUE(w.Unloaded());
        EXPECT_EQ(run.storage.files[OptionsRun::IniPath], Text({"1000", "", "0", "1000", "True", "True", "True"}));
    }
}

}  // namespace
