// Lumora.scr /p <pane> across processes: preview_host makes a 152x112 pane in a window of
// its own and starts the saver on it, as the display-settings dialog does. Checked here:
// the embedding's geometry, input that must not end it, and its end with the pane or
// with the host process. (Drawing in a child of another process does not reach the
// screen under Wine, so nothing here reads pixels.)
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Driver.h"
#include "support/PictureWriter.h"

using namespace driver;
using namespace std::chrono_literals;

namespace {

constexpr int kPaneWidth = 152, kPaneHeight = 112;
constexpr char kStartedTitle[] = "Preview host: pid ";

std::string PreviewHostPath() { return WindowsPath(PREVIEW_HOST_EXE); }

class LumoraPreview : public ::testing::Test {
protected:
    TempDirectory dir{"lumora-preview"};
    std::unique_ptr<Program> host;
    win32::ScopedHandle saver;  // the Lumora process the host started
    DWORD saverPid = 0;
    HWND pane = nullptr;
    HWND display = nullptr;

    // A show that keeps stepping through its pictures while it is embedded.
    ::testing::AssertionResult PrepareShow(std::string& scr) {
        if (!dir.Ok()) return ::testing::AssertionFailure() << "no temporary directory";
        if (!testsupport::WriteSolid(dir.File("1.jpg"), testsupport::PictureType::Jpeg, 64, 48, 0x30A050) ||
            !testsupport::WriteSolid(dir.File("2.jpg"), testsupport::PictureType::Jpeg, 300, 200, 0xA03050))
            return ::testing::AssertionFailure() << "cannot write the pictures";
        const std::string ini = "1000\r\n" + dir.Path() + "\r\n0\r\n250\r\nTrue\r\nTrue\r\nFalse\r\n";
        if (!testsupport::WriteBytes(dir.File("Lumora.ini"), ini))
            return ::testing::AssertionFailure() << "cannot write Lumora.ini";
        scr = CopyInto(LumoraPath(), dir.Path());
        if (scr.empty()) return ::testing::AssertionFailure() << "cannot copy " << LumoraPath();
        return ::testing::AssertionSuccess();
    }

    // Starts the host on a copy of Lumora.scr and waits until the embedding is done: the
    // display window is in the pane and shown, which is its last step.
    ::testing::AssertionResult Start() {
        std::string scr;
        if (auto prepared = PrepareShow(scr); !prepared) return prepared;
        host = std::make_unique<Program>(PreviewHostPath(), "\"" + scr + "\"", dir.Path());
        if (!host->Started()) return ::testing::AssertionFailure() << host->Describe();
        HWND top = host->WaitForWindow(15s);
        if (!top) return ::testing::AssertionFailure() << "no host window: " << host->Describe();
        pane = FindWindowExW(top, nullptr, L"PreviewPane", nullptr);
        if (!pane) return ::testing::AssertionFailure() << "the host has no pane";

        std::string title;
        WaitUntil([&] { return (title = WindowText(top)) != "Preview host"; }, 10s);
        if (title.rfind(kStartedTitle, 0) != 0) return ::testing::AssertionFailure() << "host: " << title;
        saverPid = static_cast<DWORD>(std::stoul(title.substr(sizeof kStartedTitle - 1)));
        saver.Reset(OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE,
                                saverPid));
        if (!saver) return ::testing::AssertionFailure() << "cannot open the saver's process " << saverPid;

        const bool embedded = WaitUntil(
            [&] {
                display = GetWindow(pane, GW_CHILD);
                DWORD owner = 0;
                if (display) GetWindowThreadProcessId(display, &owner);
                return (display && owner == saverPid && IsWindowVisible(display)) || !SaverRunning();
            },
            15s);
        if (!embedded || !SaverRunning())
            return ::testing::AssertionFailure()
                   << "the saver showed no window in the pane (" << (display ? "one is there, hidden" : "none")
                   << "); it " << (SaverRunning() ? "still runs" : "has ended");
        return ::testing::AssertionSuccess();
    }

    void TearDown() override {
        if (SaverRunning()) TerminateProcess(saver.Get(), 1);
    }

    bool SaverRunning() const { return saver && WaitForSingleObject(saver.Get(), 0) == WAIT_TIMEOUT; }

    // The saver's exit code once it has ended within bound.
    std::optional<DWORD> SaverExit(Millis bound) {
        if (!saver || WaitForSingleObject(saver.Get(), static_cast<DWORD>(bound.count())) != WAIT_OBJECT_0)
            return std::nullopt;
        DWORD code = 0;
        if (!GetExitCodeProcess(saver.Get(), &code)) return std::nullopt;
        return code;
    }
};

TEST_F(LumoraPreview, BecomesAChildCoveringThePaneAndNoInputEndsIt) {
    ASSERT_TRUE(Start());
    const Rect paneClient = ClientRectOnScreen(pane);
    ASSERT_EQ(paneClient.Width(), kPaneWidth);
    ASSERT_EQ(paneClient.Height(), kPaneHeight);

    EXPECT_TRUE(IsChild(pane, display));
    // For a window that stayed a popup, GetParent would report its owner instead.
    EXPECT_EQ(GetParent(display), pane);
    const LONG style = GetWindowLongW(display, GWL_STYLE);
    EXPECT_TRUE(style & WS_CHILD);
    EXPECT_FALSE(style & WS_POPUP);
    EXPECT_EQ(ToString(WindowRect(display)), ToString(paneClient)) << "not the pane's whole client area";

    // Moves and clicks go to the window under the pointer, which must be the preview.
    const Rect r = WindowRect(display);
    ASSERT_EQ(WindowFromPoint(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}), display);
    for (int i = 0; i < 8; ++i) MoveMouse(r.left + 10 + 15 * i, r.top + 10 + 10 * i);
    Click(Button::Left);
    Click(Button::Right);
    // Keys go to the focused window, which the preview never becomes: post them to it as
    // the keyboard would deliver them.
    const std::pair<WPARAM, wchar_t> keys[] = {{'K', L'k'}, {VK_RETURN, L'\r'}, {VK_ESCAPE, 0x1B}, {VK_SPACE, L' '}};
    for (const auto& [vk, ch] : keys) {
        PostMessageW(display, WM_KEYDOWN, vk, 1);
        PostMessageW(display, WM_CHAR, ch, 1);
        PostMessageW(display, WM_KEYUP, vk, 0xC0000001);
    }
    EXPECT_FALSE(WaitUntil([&] { return !SaverRunning(); }, 1500ms)) << "input ended the preview";
    EXPECT_TRUE(IsChild(pane, display));
    EXPECT_EQ(ToString(WindowRect(display)), ToString(paneClient));
}

TEST_F(LumoraPreview, EndsWhenThePaneIsDestroyed) {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(PostMessageW(pane, WM_CLOSE, 0, 0));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(pane); }, 5s)) << "the host kept its pane";
    const auto code = SaverExit(10s);
    ASSERT_TRUE(code.has_value()) << "the saver outlived its pane";
    EXPECT_EQ(*code, 0u);
    EXPECT_TRUE(host->Running()) << host->Describe();
}

TEST_F(LumoraPreview, EndsWhenTheHostProcessDies) {
    ASSERT_TRUE(Start());
    // The host alone: ending its job would take the saver with it.
    win32::ScopedHandle process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, host->Id()));
    ASSERT_TRUE(process);
    ASSERT_TRUE(TerminateProcess(process.Get(), 1));
    ASSERT_EQ(WaitForSingleObject(process.Get(), 5000), WAIT_OBJECT_0);
    // The pane goes with the host; the saver ends with it, or at its next check that the
    // pane is still there (twice a second).
    const auto code = SaverExit(5s);
    ASSERT_TRUE(code.has_value()) << "the saver outlived its host";
    EXPECT_EQ(*code, 0u);
}

TEST_F(LumoraPreview, EndsQuietlyWhenTheHandleNamesNoWindow) {
    std::string scr;
    ASSERT_TRUE(PrepareShow(scr));
    // A handle that named a window a moment ago.
    HWND gone = CreateWindowExW(0, L"STATIC", nullptr, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(gone, nullptr);
    DestroyWindow(gone);
    ASSERT_FALSE(IsWindow(gone));

    Program lumora(scr, "/p " + std::to_string(HandleToLong(gone)), dir.Path());
    ASSERT_TRUE(lumora.Started()) << lumora.Describe();
    // A message box would keep it running.
    const auto code = lumora.WaitForExit(10s);
    ASSERT_TRUE(code.has_value()) << lumora.Describe();
    EXPECT_EQ(*code, 0u);
}

}  // namespace
