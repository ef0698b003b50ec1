// Main: system classification, the switch, the host handle, the dispatch and the
// second-copy rule, over the recording fakes.
#include <gtest/gtest.h>

#include "FakeLumora.h"

namespace {

struct CommandLineCase {
    const char* arguments;
    const char* cmdSwitch;
    std::int32_t hostWnd;
    const char* message;  // nullptr: no message box
    bool windowShown;
};

std::string BadHandle(const std::string& rest) {
    return "Lumora|The text after the switch is not a window handle: \"" + rest + "\"";
}

using Icons = std::vector<toolkit::MessageIcon>;

TEST(StartupMain, CommandLines) {
    const CommandLineCase cases[] = {
        {"/S", "/S", 0, nullptr, true},
        {"  /s  ", "/S", 0, nullptr, true},
        {"/sfoo", "/S", 0, nullptr, true},
        {"/c:123", "/C", 0, nullptr, true},  // the handle is never converted
        {"/c 123", "/C", 0, nullptr, true},
        {"/p 123", "/P", 123, nullptr, true},
        {"/p:123", "/P", 123, nullptr, true},
        {"/P123", "/P", 23, nullptr, true},    // the third character is always dropped
        {" /p 123", "/P", 123, nullptr, true},  // handle text " 123"
        {"/p  -77 ", "/P", -77, nullptr, true},
        {"/p -2147483648", "/P", -2147483647 - 1, nullptr, true},
        {"/a 55", "/A", 55, nullptr, false},
        {"x", "X ", 0, "X ", false},
        {"s", "S ", 0, "S ", false},
        {"", "  ", 0, "  ", false},
        {"   ", "  ", 0, "  ", false},
        {"/x", "/X", 0, "/X", false},
        {"/é", "/É", 0, "/É", false},
        {"/Sé", "/S", 0, nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("arguments \"") + c.arguments + "\"");
        FakeLumora run;
        EXPECT_EQ(run.Run(c.arguments), c.windowShown);
        EXPECT_EQ(run.saver.CmdSwitch(), c.cmdSwitch);
        EXPECT_EQ(run.saver.HostWnd(), c.hostWnd);
        EXPECT_EQ(run.dialogs.messages, c.message ? Log({std::string("Lumora|") + c.message}) : Log());
        // An unknown switch is no failure: it is only shown.
        EXPECT_EQ(run.dialogs.icons, c.message ? Icons{toolkit::MessageIcon::Information} : Icons());
    }
}

TEST(StartupMain, HandleConversionFailuresStopBeforeTheDispatch) {
    const std::pair<const char*, const char*> cases[] = {
        {"/p", ""},
        {"/p ", ""},
        {"  /p 123", "p 123"},  // handle cut from the untrimmed text
        {"/a letters", "letters"},
        {"/p 12x", "12x"},
        {"/p 2147483648", "2147483648"},
        {"/p -2147483649", "-2147483649"},
        {"/p 99999999999999999999", "99999999999999999999"},
        {"/p +", "+"},
        {"/p 1 2", "1 2"},
    };
    for (const auto& [arguments, rest] : cases) {
        SCOPED_TRACE(arguments);
        FakeLumora run;
        EXPECT_FALSE(run.Run(arguments));
        EXPECT_EQ(run.dialogs.messages, Log{BadHandle(rest)});
        EXPECT_EQ(run.dialogs.icons, Icons{toolkit::MessageIcon::Error});
        EXPECT_EQ(run.saver.Display(), nullptr);
        EXPECT_TRUE(run.Calls("ChangePassword").empty());
        EXPECT_TRUE(run.windows.calls.empty());
    }
}

TEST(StartupMain, PlatformFromTheSystem) {
    using startup::Platform;
    const std::pair<Platform, const char*> cases[] = {
        {Platform::Win9x, "9x"}, {Platform::NT, "NT"}, {Platform::Unknown, "Unknown"}};
    for (const auto& [platform, name] : cases) {
        FakeLumora run;
        run.host.platform = platform;
        run.Run("/x");
        EXPECT_EQ(run.saver.WinPlatform(), name);
        EXPECT_EQ(run.Calls("SystemPlatform"), Log{"SystemPlatform()"});
    }
}

TEST(StartupMain, SecondCopyRule) {
    struct {
        bool anotherCopy;
        bool displayProperties;
        bool shown;
    } cases[] = {{false, false, true}, {true, false, false}, {true, true, true}};
    for (const auto& c : cases) {
        FakeLumora run;
        run.host.anotherCopy = c.anotherCopy;
        run.host.displayProperties = c.displayProperties;
        EXPECT_EQ(run.Run("/s"), c.shown);
        EXPECT_TRUE(run.dialogs.messages.empty());
        EXPECT_EQ(run.Calls("DisplayPropertiesOpen"), c.anotherCopy ? Log({"DisplayPropertiesOpen()"}) : Log());
        EXPECT_EQ(run.windows.calls, c.shown ? Log({"Load", "Show"}) : Log());
    }
}

TEST(StartupMain, RunModeShowsTheCaptionAndTheWindow) {
    FakeLumora run;
    ASSERT_TRUE(run.Run("/S"));
    EXPECT_TRUE(run.Form().Label1.Visible());
    EXPECT_EQ(run.windows.calls, (Log{"Load", "Show"}));
}

TEST(StartupMain, ConfigureShowsTheOptionsWindow) {
    FakeLumora run;
    EXPECT_TRUE(run.Run("/c:123"));
    ASSERT_NE(run.saver.OptionsWindow(), nullptr);
    EXPECT_EQ(run.saver.Display(), nullptr);
    EXPECT_EQ(run.saver.HostWnd(), 0);
    EXPECT_EQ(run.windows.calls, (Log{"Load", "Show"}));
}

TEST(StartupMain, PasswordChange) {
    for (bool available : {true, false}) {
        FakeLumora run;
        run.host.canChangePassword = available;
        run.host.platform = startup::Platform::NT;  // the change does not look at the platform
        EXPECT_FALSE(run.Run("/a:4660"));
        EXPECT_EQ(run.Calls("ChangePassword"), Log{"ChangePassword(4660)"});
        EXPECT_EQ(run.dialogs.messages, available ? Log() : Log({"Lumora|Password could not be changed"}));
        EXPECT_EQ(run.dialogs.icons, available ? Icons() : Icons{toolkit::MessageIcon::Warning});
        EXPECT_TRUE(run.windows.calls.empty());
    }
}

TEST(StartupMain, TheSettingsFileIsInTheProgramsDirectoryOrNowhere) {
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\Saver", "C:\\Saver\\Lumora.ini"},
        {"C:\\", "C:\\Lumora.ini"},
        {"", ""},  // the directory cannot be told: not \Lumora.ini in the current drive's root
    };
    for (const auto& [dir, path] : cases) {
        SCOPED_TRACE(dir);
        FakeLumora run;
        run.host.programDir = dir;
        EXPECT_EQ(run.saver.SettingsPath(), path);
        // The same file in the program's directory and in the root of the current drive.
        for (const char* file : {path, "\\Lumora.ini"})
            if (*file) run.storage.files[file] = "1000\r\nC:\\Pics\r\n0\r\n2000\r\nTrue\r\nTrue\r\nTrue\r\n";
        run.files.files["C:\\Pics"] = {};
        ASSERT_TRUE(run.Run("/s"));
        EXPECT_EQ(run.Form().Timer1.Interval(), *path ? 2000 : 1000);  // without a file: the fallback
    }
}

TEST(StartupMain, RunLumoraRunsTheLoopOnlyWhenAWindowWasShown) {
    for (const auto& [arguments, shown] : {std::pair{"/s", true}, std::pair{"/x", false}}) {
        FakeLumora run;
        run.host.arguments = arguments;
        int loops = 0;
        EXPECT_EQ(startup::RunLumora(run.machine, run.storage, run.host, [&] { ++loops; }), shown);
        EXPECT_EQ(loops, shown ? 1 : 0);
    }
}

}  // namespace
