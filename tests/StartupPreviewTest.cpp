// Preview embedding: the steps in order, what the preview leaves out, and the end of the
// preview when its host pane is gone.
#include <gtest/gtest.h>

#include "FakeLumora.h"

namespace {

struct Preview : FakeLumora {
    Preview() {
        host.platform = startup::Platform::Win9x;
        host.passwordOn = true;  // ignored in preview
        host.windows.insert(77);
        Settings({"1000", "C:\\Pics", "1", "C:\\Songs\\s1.mp3", "2000", "True", "True", "True"});
        files.files["C:\\Pics"] = {"a.jpg"};
    }
};

TEST(StartupPreview, EmbeddingStepsInOrder) {
    Preview run;
    ASSERT_TRUE(run.Run("/p 77"));
    // The window loads (its songs start) before it goes into the pane.
    EXPECT_EQ(run.log, (Log{"SystemPlatform()", "Load", "Open C:\\Songs\\s1.mp3", "Play", "EmbedInPane(4660,77)"}));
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
    EXPECT_EQ(run.Calls("EmbedInPane"), Log{"EmbedInPane(4660,-2)"});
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
    EXPECT_TRUE(run.dialogs.messages.empty());
}

TEST(StartupPreview, HostCheckIsOffInRunMode) {
    Preview run;
    run.Run("/s");
    EXPECT_FALSE(run.Form().HostCheck.Enabled());
}

}  // namespace
