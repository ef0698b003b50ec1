// The password procedures and the close-request decision: what they ask of the system, in
// which order, on each platform and password setting.
#include <gtest/gtest.h>

#include "FakeLumora.h"

namespace {

using startup::Platform;

// A run whose module values are set as Main sets them, with nothing dispatched.
struct Globals : FakeLumora {
    FakeFormPeer peer;
    toolkit::Form window;

    Globals(Platform platform, bool passwordOn, const std::string& arguments = "/S") {
        host.platform = platform;
        host.passwordOn = passwordOn;
        host.arguments = arguments;
        saver.ReadCommandLine();
        log.clear();
        window.AttachPeer(&peer);
    }
    // The log without the password setting's reads.
    Log WindowCalls() const {
        Log out;
        for (const auto& c : log)
            if (c != "PasswordSettingOn()") out.push_back(c);
        return out;
    }
};

TEST(StartupPassword, PasswordEnabledReadsTheSettingEachTimeOn9xOnly) {
    struct {
        const char* what;
        Platform platform;
        bool on;
        bool enabled;
        Log calls;
    } cases[] = {
        {"NT never looks", Platform::NT, true, false, {}},
        {"Unknown never looks", Platform::Unknown, true, false, {}},
        {"9x with the setting off", Platform::Win9x, false, false, {"PasswordSettingOn()"}},
        {"9x with the setting on", Platform::Win9x, true, true, {"PasswordSettingOn()"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Globals run(c.platform, c.on);
        EXPECT_EQ(run.saver.PasswordEnabled(), c.enabled);
        EXPECT_EQ(run.log, c.calls);
        run.log.clear();
        run.saver.PasswordEnabled();
        EXPECT_EQ(run.log, c.calls) << "read anew on the second call";
    }
}

TEST(StartupPassword, SaverModeEnteredAndLeftInOppositeOrder) {
    const Log withPassword[2] = {{"SetSaverRunning(1)", "SetTopmost(4660,1)", "ShowPointer(0)"},
                                 {"ShowPointer(1)", "SetSaverRunning(0)", "SetTopmost(4660,0)"}};
    const Log without[2] = {{"ShowPointer(0)"}, {"ShowPointer(1)"}};
    struct {
        const char* what;
        Platform platform;
        bool on;
        const Log* expected;
    } cases[] = {
        {"9x with a password", Platform::Win9x, true, withPassword},
        {"9x without", Platform::Win9x, false, without},
        {"NT", Platform::NT, true, without},
        {"Unknown", Platform::Unknown, true, without},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Globals run(c.platform, c.on);
        run.saver.EnterSaverMode(run.window);
        EXPECT_EQ(run.WindowCalls(), c.expected[0]);
        EXPECT_EQ(run.host.cursorCount, -1);
        run.log.clear();
        run.saver.LeaveSaverMode(run.window);
        EXPECT_EQ(run.WindowCalls(), c.expected[1]);
        EXPECT_EQ(run.host.cursorCount, 0);
    }
}

TEST(StartupPassword, CloseRequestOutcomes) {
    using toolkit::CloseReason;
    const Log prompt = {"ShowPointer(1)", "VerifyPassword(4660)", "ShowPointer(0)"};
    struct {
        CloseReason reason;
        const char* arguments;
        bool password;
        std::optional<bool> answer;
        bool refused;
        bool prompted;
    } cases[] = {
        {CloseReason::Program, "/S", true, true, false, true},
        {CloseReason::Program, "/S", true, false, true, true},
        {CloseReason::Program, "/S", true, std::nullopt, true, true},  // no prompt can be shown
        {CloseReason::CloseCommand, "/S", true, false, true, true},
        {CloseReason::TaskList, "/S", true, false, true, true},
        {CloseReason::TaskList, "/S", true, true, false, true},
        {CloseReason::LogOff, "/S", true, false, false, false},
        {CloseReason::Shutdown, "/S", true, false, false, false},
        {CloseReason::Program, "/S", false, false, false, false},
        {CloseReason::Program, "/P 9", true, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.arguments) + " reason " + std::to_string(int(c.reason)));
        Globals run(Platform::Win9x, c.password, c.arguments);
        run.host.verifyAnswer = c.answer;
        EXPECT_EQ(run.saver.RefuseClose(run.window, c.reason), c.refused);
        EXPECT_EQ(run.WindowCalls(), c.prompted ? prompt : Log());
        EXPECT_EQ(run.host.cursorCount, 0);
    }
}

}  // namespace
