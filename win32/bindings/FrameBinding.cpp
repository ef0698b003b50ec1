// The group box of a frame: the theme's group-box edge when a theme is active, else the
// classic etched edge; the caption on the dialog colour over the top edge.
#include "win32/bindings/FrameBinding.h"

#include <algorithm>

#include <uxtheme.h>
#include <vssym32.h>

#include "toolkit/Frame.h"
#include "win32/platform/Dpi.h"
#include "win32/platform/Utf8.h"

namespace win32 {

namespace {

// An open theme handle, closed on scope exit.
class ScopedTheme {
public:
    ScopedTheme(HWND window, const wchar_t* classes)
        : theme_(IsAppThemed() ? OpenThemeData(window, classes) : nullptr) {}
    ~ScopedTheme() {
        if (theme_) CloseThemeData(theme_);
    }
    ScopedTheme(const ScopedTheme&) = delete;
    ScopedTheme& operator=(const ScopedTheme&) = delete;
    HTHEME Get() const { return theme_; }

private:
    HTHEME theme_;
};

}  // namespace

void FrameBinding::PaintDecoration(HDC dc, const RECT& client) {
    const auto& frame = static_cast<const toolkit::Frame&>(control_);
    if (!frame.Border()) return;

    SelectObjectScope font(dc, host_.DialogFont());
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    // The edge runs through the middle of the caption's line.
    RECT edge = client;
    edge.top += metrics.tmHeight / 2;
    ScopedTheme theme(Window(), L"BUTTON");
    const bool usable = frame.Usable();
    if (theme.Get()) {
        DrawThemeBackground(theme.Get(), dc, BP_GROUPBOX, usable ? GBS_NORMAL : GBS_DISABLED, &edge, nullptr);
    } else {
        DrawEdge(dc, &edge, EDGE_ETCHED, BF_RECT);
    }

    const std::wstring caption = Widen(frame.Caption());
    if (caption.empty()) return;
    const int inset = ScaleFrom96(8, host_.Dpi());
    RECT text{client.left + inset, client.top, client.right - inset, client.top + metrics.tmHeight};
    RECT measured = text;
    DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &measured,
              DT_SINGLELINE | DT_CALCRECT);
    // The caption cuts the edge with a little room on either side.
    const int room = ScaleFrom96(2, host_.Dpi());
    measured.left -= room;
    measured.right = std::min(measured.right + room, text.right);
    FillRect(dc, &measured, GetSysColorBrush(COLOR_BTNFACE));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(usable ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &text, DT_SINGLELINE | DT_LEFT | DT_TOP);
}

}  // namespace win32
