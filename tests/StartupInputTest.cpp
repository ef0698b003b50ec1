// Ending the show on input: keys, button releases and the sixth move in run mode, nothing
// in preview, and the password prompt that can refuse the close.
#include <gtest/gtest.h>

#include "FakeLumora.h"

namespace {

using toolkit::CloseReason;

struct Show : FakeLumora {
    explicit Show(const std::string& arguments, bool password = false) {
        host.platform = startup::Platform::Win9x;
        host.passwordOn = password;
        host.windows.insert(9);
        Run(arguments);
    }
    bool Closed() { return Form().Unloaded(); }
    int Moves(int n) {
        for (int i = 0; i < n; ++i) Form().Form_MouseMove();
        return Form().MoveCount;
    }
};

TEST(StartupInput, RunModeEndsOnKeyReleaseOrSixthMove) {
    const std::pair<const char*, std::function<void(display::MainForm&)>> inputs[] = {
        {"key", [](display::MainForm& f) { f.Form_KeyPress('a'); }},
        {"escape", [](display::MainForm& f) { f.Form_KeyPress(27); }},
        {"left release", [](display::MainForm& f) { f.Form_MouseUp(toolkit::LeftButton); }},
        {"right release", [](display::MainForm& f) { f.Form_MouseUp(toolkit::RightButton); }},
        {"middle release", [](display::MainForm& f) { f.Form_MouseUp(toolkit::MiddleButton); }},
        {"five moves then a key", [](display::MainForm& f) {
             for (int i = 0; i < 5; ++i) f.Form_MouseMove();
             EXPECT_FALSE(f.Unloaded());
             f.Form_KeyPress(' ');
         }},
    };
    for (const auto& [what, input] : inputs) {
        SCOPED_TRACE(what);
        Show run("/S");
        input(run.Form());
        EXPECT_TRUE(run.Closed());
        EXPECT_EQ(run.windows.endings, 1);
        EXPECT_EQ(run.host.cursorCount, 0);  // the unload showed the pointer again
    }
}

TEST(StartupInput, TheSixthMoveEndsTheShow) {
    Show run("/S");
    EXPECT_EQ(run.Moves(5), 5);
    EXPECT_FALSE(run.Closed());
    EXPECT_EQ(run.windows.endings, 0);
    EXPECT_EQ(run.Moves(1), 6);
    EXPECT_TRUE(run.Closed());
    EXPECT_EQ(run.Calls("Destroy").size(), 1u);
    EXPECT_EQ(run.windows.endings, 1);
}

TEST(StartupInput, PreviewNeverEnds) {
    Show run("/p 9");
    run.Form().Form_KeyPress('a');
    run.Form().Form_MouseUp(toolkit::LeftButton);
    EXPECT_EQ(run.Moves(6), 6);
    EXPECT_EQ(run.Moves(40000), 32767);
    EXPECT_EQ(run.Moves(1), 32767);
    EXPECT_FALSE(run.Closed());
    EXPECT_EQ(run.windows.endings, 0);
    EXPECT_TRUE(run.Calls("ShowPointer").empty());
}

TEST(StartupInput, MoveCountStopsAtItsLargestValue) {
    Show run("/p 9");
    run.Form().MoveCount = 32766;
    EXPECT_EQ(run.Moves(1), 32767);
    EXPECT_EQ(run.Moves(1), 32767);
}

TEST(StartupInput, WrongPasswordKeepsTheShowAndTheNextInputAsksAgain) {
    Show run("/S", true);
    EXPECT_EQ(run.host.cursorCount, -1);
    run.host.verifyAnswer = false;
    run.Moves(6);
    EXPECT_FALSE(run.Closed());
    EXPECT_EQ(run.host.cursorCount, -1);  // hidden again after the prompt
    run.Moves(1);                         // already above five: asks at once
    run.Form().Form_KeyPress('x');
    run.Form().Form_MouseUp(toolkit::LeftButton);
    EXPECT_EQ(run.Calls("VerifyPassword").size(), 4u);
    EXPECT_FALSE(run.Closed());
    EXPECT_EQ(run.windows.endings, 0);

    run.host.verifyAnswer = true;
    run.log.clear();
    run.Form().Form_KeyPress('x');
    EXPECT_TRUE(run.Closed());
    // The close request: the prompt; then the unload: LeaveSaverMode.
    EXPECT_EQ(run.log, (Log{"PasswordSettingOn()", "ShowPointer(1)", "VerifyPassword(4660)", "ShowPointer(0)",
                            "ShowPointer(1)", "PasswordSettingOn()", "SetSaverRunning(0)", "SetTopmost(4660,0)",
                            "Destroy", "EndProgram"}));
    EXPECT_EQ(run.host.cursorCount, 0);
}

TEST(StartupInput, LogOffClosesWithoutPromptAndStillLeavesSaverMode) {
    Show run("/S", true);
    EXPECT_EQ(run.Calls("SetSaverRunning"), Log{"SetSaverRunning(1)"});
    EXPECT_EQ(run.Calls("SetTopmost"), Log{"SetTopmost(4660,1)"});
    run.host.verifyAnswer = false;
    EXPECT_TRUE(run.Form().RequestClose(CloseReason::LogOff));
    EXPECT_TRUE(run.Calls("VerifyPassword").empty());
    EXPECT_EQ(run.Calls("SetSaverRunning").back(), "SetSaverRunning(0)");
    EXPECT_EQ(run.Calls("SetTopmost").back(), "SetTopmost(4660,0)");
    EXPECT_EQ(run.host.cursorCount, 0);
}

TEST(StartupInput, PreviewCloseDoesNothingOnUnload) {
    Show run("/p 9", true);
    run.log.clear();
    EXPECT_TRUE(run.Form().RequestClose(CloseReason::CloseCommand));
    EXPECT_EQ(run.log, Log{"Destroy"});
}

}  // namespace
