// The show's other monitors: in run mode each one but the primary gets a black window of
// its own whose input counts as the show's; the preview and a single monitor get none.
#include <gtest/gtest.h>

#include "FakeLumora.h"
#include "display/CoverForm.h"

namespace {

using toolkit::CloseReason;

struct Desk : FakeLumora {
    explicit Desk(bool password = false) {
        host.platform = startup::Platform::Win9x;
        host.passwordOn = password;
        host.windows.insert(9);
        windows.monitors = {{{-1280, 0, 1280, 1024}, false}, {{0, 0, 1920, 1080}, true},
                            {{1920, -200, 1024, 768}, false}};
    }
    display::CoverForm& Cover(size_t i) { return *saver.Covers().at(i); }
};

TEST(StartupCover, EveryOtherMonitorGetsABlackWindowOwnedByTheShow) {
    Desk run;
    ASSERT_TRUE(run.Run("/S"));
    ASSERT_EQ(run.saver.Covers().size(), 2u);
    const toolkit::FormStyle& left = run.Cover(0).Style;
    ASSERT_TRUE(left.Area.has_value());
    EXPECT_EQ(left.Area->Left, -1280);
    EXPECT_EQ(left.Area->Width, 1280);
    EXPECT_EQ(run.Cover(1).Style.Area->Top, -200);
    EXPECT_EQ(left.BackColor, 0x000000u);
    EXPECT_EQ(left.Owner, &run.Form());
    // The covers are shown first, the show last, so the show has the keyboard.
    EXPECT_EQ(run.windows.calls, (Log{"Load", "Load", "Show", "Load", "Show", "Show"}));
    EXPECT_TRUE(run.Calls("SetTopmost").empty());  // no password: nothing is topmost
}

TEST(StartupCover, InputOverACoverCountsAsOnTheShow) {
    const std::pair<const char*, std::function<void(display::CoverForm&)>> inputs[] = {
        {"key", [](display::CoverForm& c) { c.Form_KeyPress('a'); }},
        {"release", [](display::CoverForm& c) { c.Form_MouseUp(toolkit::RightButton); }},
        {"close", [](display::CoverForm& c) { EXPECT_FALSE(c.RequestClose(CloseReason::CloseCommand)); }},
    };
    for (const auto& [what, input] : inputs) {
        SCOPED_TRACE(what);
        Desk run;
        run.Run("/S");
        input(run.Cover(1));
        EXPECT_TRUE(run.Form().Unloaded());
        EXPECT_EQ(run.windows.endings, 1);
    }
    Desk run;
    run.Run("/S");
    for (int i = 0; i < 3; ++i) run.Cover(0).Form_MouseMove();
    for (int i = 0; i < 2; ++i) run.Form().Form_MouseMove();
    EXPECT_FALSE(run.Form().Unloaded());
    run.Cover(1).Form_MouseMove();  // the sixth move, wherever it is
    EXPECT_TRUE(run.Form().Unloaded());
}

TEST(StartupCover, WithAPasswordTheCoversStayOnTopAndAWrongPasswordKeepsThemAll) {
    Desk run(true);
    run.host.verifyAnswer = false;
    run.Run("/S");
    ASSERT_EQ(run.saver.Covers().size(), 2u);
    EXPECT_EQ(run.Calls("SetTopmost"), (Log{"SetTopmost(4660,1)", "SetTopmost(4661,1)", "SetTopmost(4662,1)"}));
    run.Cover(0).Form_KeyPress('a');
    EXPECT_EQ(run.Calls("VerifyPassword"), Log{"VerifyPassword(4660)"});
    EXPECT_FALSE(run.Form().Unloaded());
    EXPECT_FALSE(run.Cover(0).Unloaded());
    EXPECT_EQ(run.windows.endings, 0);
}

TEST(StartupCover, NoCoverInThePreviewOrOnASingleMonitor) {
    Desk preview;
    preview.Run("/p 9");
    EXPECT_TRUE(preview.saver.Covers().empty());
    FakeLumora single;
    single.Run("/S");
    EXPECT_TRUE(single.saver.Covers().empty());
}

}  // namespace
