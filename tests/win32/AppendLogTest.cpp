// The programs' opt-in logs: a log named by an environment variable is opened only when
// the variable names a file that can be opened, and every line is appended at once.
#include "win32/platform/AppendLog.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "support/PictureWriter.h"
#include "support/TempDir.h"
#include "win32/platform/Utf8.h"

namespace {

constexpr char kVariable[] = "LUMORA_APPEND_LOG_TEST";

void SetVariable(const std::string* value) {
    SetEnvironmentVariableW(win32::Widen(kVariable).c_str(), value ? win32::Widen(*value).c_str() : nullptr);
}

TEST(AppendLog, AppendsEachLineAtOnceAfterWhatTheFileHeld) {
    testsupport::TempDir dir;
    const std::string path = dir.File("m\xC3\xBCsic.log");
    ASSERT_TRUE(testsupport::WriteBytes(path, "earlier run\r\n"));
    win32::AppendLog first(path), second(path);
    ASSERT_TRUE(first.Ok());
    first.WriteLine("one");
    EXPECT_EQ(testsupport::ReadBytes(path), "earlier run\r\none\r\n") << "written through, no buffer";
    second.WriteLine("two");
    first.WriteLine("three");
    EXPECT_EQ(testsupport::ReadBytes(path), "earlier run\r\none\r\ntwo\r\nthree\r\n");

    win32::AppendLog nowhere(dir.File("no such directory\\x.log"));
    EXPECT_FALSE(nowhere.Ok());
    nowhere.WriteLine("lost");
}

TEST(AppendLog, IsOpenedFromTheEnvironmentOnlyWhenItsVariableNamesAFileThatOpens) {
    testsupport::TempDir dir;
    const struct {
        std::string value;
        bool opens;
    } cases[] = {{"", false}, {dir.File("no such directory\\x.log"), false}, {dir.File("x.log"), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        SetVariable(&c.value);
        std::unique_ptr<win32::AppendLog> log = win32::AppendLog::FromEnvironment(kVariable);
        EXPECT_EQ(log != nullptr, c.opens);
        if (log) log->WriteLine("line");
    }
    SetVariable(nullptr);
    EXPECT_EQ(win32::AppendLog::FromEnvironment(kVariable), nullptr);
    EXPECT_EQ(testsupport::ReadBytes(dir.File("x.log")), "line\r\n");
}

TEST(AppendLog, EnvironmentValuesComeWholeInUtf8) {
    const std::string values[] = {"", "C:\\logs\\m\xC3\xBCsic.log", std::string(1000, 'v')};
    for (const std::string& value : values) {
        SetVariable(&value);
        EXPECT_EQ(win32::EnvironmentValue(kVariable), value);
    }
    SetVariable(nullptr);
    EXPECT_EQ(win32::EnvironmentValue(kVariable), "");
}

}  // namespace
