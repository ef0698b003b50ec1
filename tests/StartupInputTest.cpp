// Ending the show on input: keys, button releases and the sixth move in run mode, nothing
// in preview, and the password prompt that can refuse the close.
#include <gtest/gtest.h>

#include "FakeLumora.h"

namespace {

using toolkit::CloseReason;

struct Show : FakeLumora {
    explicit Show(const std::string& arguments, std::optional<std::vector<unsigned char>> password = std::nullopt) {
        host.platformId = 1;
        host.password = std::move(password);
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
    EXPECT_TRUE(run.Calls("ShowCursor").empty());
}

TEST(StartupInput, MoveCountStopsAtItsLargestValue) {
    Show run("/p 9");
    run.Form().MoveCount = 32766;
    EXPECT_EQ(run.Moves(1), 32767);
    EXPECT_EQ(run.Moves(1), 32767);
}

TEST(StartupInput, WrongPasswordKeepsTheShowAndTheNextInputAsksAgain) {
    Show run("/S", std::vector<unsigned char>{1, 0, 0, 0});
    EXPECT_EQ(run.host.cursorCount, -1);
    run.host.verifyAnswer = 0;
    run.Moves(6);
    EXPECT_FALSE(run.Closed());
    EXPECT_EQ(run.host.cursorCount, -1);  // hidden again after the prompt
    run.Moves(1);                         // already above five: asks at once
    run.Form().Form_KeyPress('x');
    run.Form().Form_MouseUp(toolkit::LeftButton);
    EXPECT_EQ(run.Calls("VerifyScreenSavePwd").size(), 4u);
    EXPECT_FALSE(run.Closed());
    EXPECT_EQ(run.windows.endings, 0);

    run.host.verifyAnswer = 1;
    run.log.clear();
    run.Form().Form_KeyPress('x');
    EXPECT_TRUE(run.Closed());
    const Log registry = {"RegOpenKeyExA(-2147483647,Control Panel\\Desktop,0,1)",
                          "RegQueryValueExA(42,ScreenSaveUsePassword,0,4)", "RegCloseKey(42)"};
    Log expected = registry;  // the close request: the prompt
    for (const char* c : {"ShowCursor(1)", "VerifyScreenSavePwd(4660)", "ShowCursor(0)", "ShowCursor(1)"})
        expected.push_back(c);  // then the unload: LeaveSaverMode
    expected.insert(expected.end(), registry.begin(), registry.end());
    for (const char* c : {"SystemParametersInfoA(97,0,0,0)", "SetWindowPos(4660,-2,0,0,0,0,3)", "Destroy", "EndProgram"})
        expected.push_back(c);
    EXPECT_EQ(run.log, expected);
    EXPECT_EQ(run.host.cursorCount, 0);
}

TEST(StartupInput, LogOffClosesWithoutPromptAndStillLeavesSaverMode) {
    Show run("/S", std::vector<unsigned char>{1, 0, 0, 0});
    EXPECT_EQ(run.Calls("SystemParametersInfoA"), Log{"SystemParametersInfoA(97,1,0,0)"});
    EXPECT_EQ(run.Calls("SetWindowPos"), Log{"SetWindowPos(4660,-1,0,0,0,0,3)"});
    run.host.verifyAnswer = 0;
    EXPECT_TRUE(run.Form().RequestClose(CloseReason::LogOff));
    EXPECT_TRUE(run.Calls("VerifyScreenSavePwd").empty());
    EXPECT_EQ(run.Calls("SystemParametersInfoA").back(), "SystemParametersInfoA(97,0,0,0)");
    EXPECT_EQ(run.Calls("SetWindowPos").back(), "SetWindowPos(4660,-2,0,0,0,0,3)");
    EXPECT_EQ(run.host.cursorCount, 0);
}

TEST(StartupInput, PreviewCloseDoesNothingOnUnload) {
    Show run("/p 9", std::vector<unsigned char>{1, 0, 0, 0});
    run.log.clear();
    EXPECT_TRUE(run.Form().RequestClose(CloseReason::CloseCommand));
    EXPECT_EQ(run.log, Log{"Destroy"});
}

}  // namespace
