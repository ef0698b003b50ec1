// Preview embedding: the steps in order with their arguments, what the preview leaves out,
// and the end of the preview when its host pane is gone.
#include <gtest/gtest.h>

#include "FakeLumora.h"

namespace {

struct Preview : FakeLumora {
    Preview() {
        host.platformId = 1;
        host.password = std::vector<unsigned char>{1, 0, 0, 0};  // ignored in preview
        host.windows.insert(77);
        host.pane = {0, 0, 152, 112};
        Settings({"1000", "C:\\Pics", "1", "C:\\Songs\\s1.mp3", "2000", "True", "True", "True"});
        files.files["C:\\Pics"] = {"a.jpg"};
    }
};

TEST(StartupPreview, EmbeddingStepsInOrder) {
    Preview run;
    ASSERT_TRUE(run.Run("/p 77"));
    // popup 0x80000000 | visible 0x10000000 becomes child 0x40000000 | visible
    EXPECT_EQ(run.log, (Log{"GetVersionExA(148)", "Load", "Open C:\\Songs\\s1.mp3", "Play",
                            "GetClientRect(77)", "GetWindowLongA(4660,-16)",
                            "SetWindowLongA(4660,-16,1342177280)", "SetParent(4660,77)",
                            "SetWindowLongA(4660,-8,77)", "SetWindowPos(4660,0,0,0,152,112,84)"}));
    auto& form = run.Form();
    EXPECT_FALSE(form.Label1.Visible());
    EXPECT_EQ(form.Label1.Caption(), Caption("C:\\Pics\\a.jpg"));  // set though hidden
    EXPECT_TRUE(form.Timer1.Running());
    EXPECT_TRUE(form.HostCheck.Running());
    EXPECT_LE(form.HostCheck.Interval(), 1000);
}

TEST(StartupPreview, NegativeHandleIsPassedSignExtended) {
    Preview run;
    run.Run("/p -2");
    EXPECT_EQ(run.Calls("SetParent"), Log{"SetParent(4660,-2)"});
    EXPECT_EQ(run.Calls("GetClientRect"), Log{"GetClientRect(-2)"});
}

TEST(StartupPreview, EndsQuietlyWhenThePaneIsGone) {
    Preview run;
    run.Run("/p 77");
    run.log.clear();
    run.Form().HostCheck.Tick();
    EXPECT_TRUE(run.log.empty());
    run.host.windows.clear();
    run.Form().HostCheck.Tick();
    EXPECT_TRUE(run.Form().Unloaded());
    EXPECT_EQ(run.log, (Log{"Destroy", "EndProgram"}));
    EXPECT_TRUE(run.host.messages.empty());
}

TEST(StartupPreview, HostCheckIsOffInRunMode) {
    Preview run;
    run.Run("/s");
    EXPECT_FALSE(run.Form().HostCheck.Enabled());
}

}  // namespace
