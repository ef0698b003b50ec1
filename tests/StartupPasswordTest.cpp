// The password procedures and the close-request decision: which platform calls they make,
// in which order and with which arguments, on each platform and registry state.
#include <gtest/gtest.h>

#include "FakeLumora.h"

namespace {

using Bytes = std::vector<unsigned char>;

const char* const OpenKey = "RegOpenKeyExA(-2147483647,Control Panel\\Desktop,0,1)";
const char* const QueryValue = "RegQueryValueExA(42,ScreenSaveUsePassword,0,4)";
const char* const CloseKey = "RegCloseKey(42)";

// A run whose module values are set as Main sets them, with nothing dispatched.
struct Globals : FakeLumora {
    FakeFormPeer peer;
    toolkit::Form window;

    Globals(std::uint32_t platform, std::optional<Bytes> password, const std::string& arguments = "/S") {
        host.platformId = platform;
        host.password = std::move(password);
        host.arguments = arguments;
        saver.ReadCommandLine();
        log.clear();
        window.AttachPeer(&peer);
    }
    // The log without the registry reads.
    Log WindowCalls() const {
        Log out;
        for (const auto& c : log)
            if (c.rfind("Reg", 0) != 0) out.push_back(c);
        return out;
    }
};

TEST(StartupPassword, PasswordEnabledReadsTheRegistryEachTime) {
    struct {
        const char* what;
        std::uint32_t platform;
        bool advapi;
        long openStatus;
        std::optional<Bytes> value;
        bool enabled;
        Log calls;
    } cases[] = {
        {"NT never looks", 2, true, 0, Bytes{1, 0, 0, 0}, false, {}},
        {"Unknown never looks", 0, true, 0, Bytes{1, 0, 0, 0}, false, {}},
        {"advapi32 missing", 1, false, 0, Bytes{1, 0, 0, 0}, false, {OpenKey}},
        {"key cannot be opened", 1, true, 2, Bytes{1, 0, 0, 0}, false, {OpenKey}},
        {"no value", 1, true, 0, std::nullopt, false, {OpenKey, QueryValue, CloseKey}},
        {"DWORD 1", 1, true, 0, Bytes{1, 0, 0, 0}, true, {OpenKey, QueryValue, CloseKey}},
        {"DWORD 0", 1, true, 0, Bytes{0, 0, 0, 0}, false, {OpenKey, QueryValue, CloseKey}},
        {"high byte only", 1, true, 0, Bytes{0, 0, 0, 1}, true, {OpenKey, QueryValue, CloseKey}},
        {"text \"1\"", 1, true, 0, Bytes{'1', 0}, true, {OpenKey, QueryValue, CloseKey}},
        {"text \"0\"", 1, true, 0, Bytes{'0', 0}, true, {OpenKey, QueryValue, CloseKey}},
        {"empty text", 1, true, 0, Bytes{0}, false, {OpenKey, QueryValue, CloseKey}},
        {"8 bytes", 1, true, 0, Bytes{1, 1, 1, 1, 1, 1, 1, 1}, false, {OpenKey, QueryValue, CloseKey}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Globals run(c.platform, c.value);
        run.host.advapi = c.advapi;
        run.host.openStatus = c.openStatus;
        EXPECT_EQ(run.saver.PasswordEnabled(), c.enabled);
        EXPECT_EQ(run.log, c.calls);
        run.log.clear();
        run.saver.PasswordEnabled();
        EXPECT_EQ(run.log, c.calls) << "read anew on the second call";
    }
}

TEST(StartupPassword, SaverModeEnteredAndLeftInOppositeOrder) {
    const Log withPassword[2] = {
        {"SystemParametersInfoA(97,1,0,0)", "SetWindowPos(4660,-1,0,0,0,0,3)", "ShowCursor(0)"},
        {"ShowCursor(1)", "SystemParametersInfoA(97,0,0,0)", "SetWindowPos(4660,-2,0,0,0,0,3)"}};
    const Log without[2] = {{"ShowCursor(0)"}, {"ShowCursor(1)"}};
    struct {
        const char* what;
        std::uint32_t platform;
        std::optional<Bytes> value;
        const Log* expected;
    } cases[] = {
        {"9x with a password", 1, Bytes{1, 0, 0, 0}, withPassword},
        {"9x with zero", 1, Bytes{0, 0, 0, 0}, without},
        {"9x without the value", 1, std::nullopt, without},
        {"NT", 2, Bytes{1, 0, 0, 0}, without},
        {"Unknown", 5, Bytes{1, 0, 0, 0}, without},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Globals run(c.platform, c.value);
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
    const Log prompt = {"ShowCursor(1)", "VerifyScreenSavePwd(4660)", "ShowCursor(0)"};
    struct {
        CloseReason reason;
        const char* arguments;
        bool password;
        std::optional<int> answer;
        bool refused;
        bool prompted;
    } cases[] = {
        {CloseReason::Program, "/S", true, 1, false, true},
        {CloseReason::Program, "/S", true, 0, true, true},
        {CloseReason::Program, "/S", true, std::nullopt, true, true},  // password.cpl missing
        {CloseReason::CloseCommand, "/S", true, 0, true, true},
        {CloseReason::TaskList, "/S", true, 0, true, true},
        {CloseReason::TaskList, "/S", true, 7, false, true},
        {CloseReason::LogOff, "/S", true, 0, false, false},
        {CloseReason::Shutdown, "/S", true, 0, false, false},
        {CloseReason::Program, "/S", false, 0, false, false},
        {CloseReason::Program, "/P 9", true, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.arguments) + " reason " + std::to_string(int(c.reason)));
        Globals run(1, c.password ? Bytes{1, 0, 0, 0} : Bytes{0, 0, 0, 0}, c.arguments);
        run.host.verifyAnswer = c.answer;
        EXPECT_EQ(run.saver.RefuseClose(run.window, c.reason), c.refused);
        EXPECT_EQ(run.WindowCalls(), c.prompted ? prompt : Log());
        EXPECT_EQ(run.host.cursorCount, 0);
    }
}

}  // namespace
