// Fading: once a form has asked for a fade, its frames are painted into a kept bitmap and
// the frame on screen is kept beside it; a fade mixes the two where they differ, by the
// time gone, step by step on a timer at the monitor's refresh, from the first frame it
// presents on, and ends with the new frame exactly. The overlay goes over each step as it
// reaches the screen, never into the kept frames.
#include "win32/bindings/FadePresenter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace win32 {

namespace {

// The milliseconds between two refreshes of the window's monitor (60 Hz when the system
// does not say).
UINT RefreshInterval(HWND window) {
    MONITORINFOEXW info{};
    info.cbSize = sizeof info;
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    DWORD hz = 0;
    if (GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &info) &&
        EnumDisplaySettingsW(info.szDevice, ENUM_CURRENT_SETTINGS, &mode))
        hz = mode.dmDisplayFrequency;
    if (hz <= 1) hz = 60;  // 0 and 1 mean the hardware's default
    return std::max<UINT>(1, static_cast<UINT>(std::lround(1000.0 / hz)));
}

}  // namespace

bool FadePresenter::Make(Frame& f, int width, int height) {
    if (f.Fits(width, height)) return true;
    f = Frame{};  // the old one goes first: never both at once
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    f.bitmap.Reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    f.bits = f.bitmap ? static_cast<std::uint32_t*>(bits) : nullptr;
    f.width = f.bits ? width : 0;
    f.height = f.bits ? height : 0;
    return f.bits != nullptr;
}

bool FadePresenter::Keep(int width, int height) {
    if (shown_.Fits(width, height) && next_.Fits(width, height) && composed_.Fits(width, height)) return true;
    // A new size: nothing of it is on the screen to fade from.
    onScreen_ = false;
    fading_ = false;
    if (Make(shown_, width, height) && Make(next_, width, height) && Make(composed_, width, height)) return true;
    shown_ = Frame{};
    next_ = Frame{};
    composed_ = Frame{};
    return false;
}

int FadePresenter::Weight() const {
    const double elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start_).count();
    if (elapsed >= durationMs_) return 256;
    return static_cast<int>(std::clamp(elapsed / durationMs_ * 256.0, 0.0, 255.0));
}

HBITMAP FadePresenter::Canvas(int width, int height) {
    if (pending_ > 0) used_ = true;
    if (!used_) return nullptr;
    if (fading_ && pending_ > 0 && next_.Fits(width, height) && shown_.Fits(width, height)) {
        // A new fade starts from what is on the screen, mid-fade as much as at rest.
        GdiFlush();
        media::MixRect(shown_.bits, shown_.bits, next_.bits, width, changed_, Weight());
        fading_ = false;  // the timer goes on for the new fade, or ends at its next step
    }
    return Keep(width, height) ? next_.bitmap.Get() : nullptr;
}

void FadePresenter::Present(HWND window, HDC target, HDC frame, int width, int height, const Overlay& overlay) {
    if (pending_ > 0) used_ = true;
    const bool kept = used_ && next_.Fits(width, height) &&
                      GetCurrentObject(frame, OBJ_BITMAP) == static_cast<HGDIOBJ>(next_.bitmap.Get());
    if (!kept) {
        // No fades, or no memory for them: the frame as it is.
        overlay(frame);
        BitBlt(target, 0, 0, width, height, frame, 0, 0, SRCCOPY);
        if (fading_) KillTimer(window, TimerId);
        fading_ = false;
        onScreen_ = false;
        pending_ = 0;
        return;
    }
    GdiFlush();
    if (pending_ > 0 && onScreen_ && !fading_) {
        // The first step is drawn now, one refresh into the fade, rather than the old
        // frame once more.
        const UINT interval = RefreshInterval(window);
        fading_ = true;
        durationMs_ = pending_;
        start_ = Clock::now() - std::chrono::milliseconds(interval);
        SetTimer(window, TimerId, interval, nullptr);
    }
    pending_ = 0;
    int weight = 256;
    if (fading_) {
        changed_ = media::ChangedRect(shown_.bits, next_.bits, width, height);
        if (!changed_.Empty()) weight = Weight();
    }
    Draw(target, weight, true, overlay);
    if (weight >= 256) Finish(window);
}

void FadePresenter::Draw(HDC target, int weight, bool whole, const Overlay& overlay) {
    const int width = next_.width, height = next_.height;
    GdiFlush();  // the overlay of the step before is in the bits
    if (whole && weight < 256) {
        // The new frame around the rectangle that changes, which is mixed.
        const media::PixelRect& c = changed_;
        for (const media::PixelRect& band : {media::PixelRect{0, 0, width, c.top}, media::PixelRect{0, c.bottom, width, height},
                                             media::PixelRect{0, c.top, c.left, c.bottom},
                                             media::PixelRect{c.right, c.top, width, c.bottom}})
            media::CopyRect(composed_.bits, next_.bits, width, band);
        media::MixRect(composed_.bits, shown_.bits, next_.bits, width, changed_, weight);
    } else if (whole) {
        std::memcpy(composed_.bits, next_.bits, static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    } else if (weight < 256) {
        media::MixRect(composed_.bits, shown_.bits, next_.bits, width, changed_, weight);
    } else {
        media::CopyRect(composed_.bits, next_.bits, width, changed_);
    }
    const media::PixelRect r = whole ? media::PixelRect{0, 0, width, height} : changed_;
    ScopedMemoryDc dc(CreateCompatibleDC(target));
    if (!dc) return;
    SelectObjectScope select(dc.Get(), composed_.bitmap.Get());
    // Over a step only the rectangle that changed is drawn again, the overlay's part in it too.
    const int saved = SaveDC(dc.Get());
    if (!whole) IntersectClipRect(dc.Get(), r.left, r.top, r.right, r.bottom);
    overlay(dc.Get());
    RestoreDC(dc.Get(), saved);
    BitBlt(target, r.left, r.top, r.right - r.left, r.bottom - r.top, dc.Get(), r.left, r.top, SRCCOPY);
}

void FadePresenter::Finish(HWND window) {
    // The new frame is on the screen exactly and becomes the one kept; the canvas is free
    // for the next. Nothing more runs until the next fade.
    if (fading_) KillTimer(window, TimerId);
    fading_ = false;
    std::swap(shown_, next_);
    onScreen_ = shown_.bits != nullptr;
}

void FadePresenter::Step(HWND window, const Overlay& overlay) {
    if (!fading_ || !next_.Fits(shown_.width, shown_.height) || !composed_.Fits(shown_.width, shown_.height)) {
        KillTimer(window, TimerId);
        return;
    }
    const int weight = Weight();
    WindowDc dc(window);
    if (dc) Draw(dc.Get(), weight, false, overlay);
    if (weight >= 256) Finish(window);
}

}  // namespace win32
