// Fading: the frame on screen is kept once a form has asked for a fade; a fade mixes the
// kept frame and the new one by the time gone, step by step on a timer at the monitor's
// refresh, and ends with the new frame exactly. The overlay goes over each step as it
// reaches the screen, never into the kept frames.
#include "win32/bindings/FadePresenter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

// Copies the bitmap selected into source into frame's bits.
void Copy(HDC source, HBITMAP target, int width, int height) {
    ScopedMemoryDc dc(CreateCompatibleDC(source));
    if (!dc) return;
    SelectObjectScope select(dc.Get(), target);
    BitBlt(dc.Get(), 0, 0, width, height, source, 0, 0, SRCCOPY);
}

}  // namespace

bool FadePresenter::Make(Frame& f, int width, int height) {
    if (f.Fits(width, height)) return true;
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

void FadePresenter::Draw(HDC target, const Overlay& overlay) {
    ScopedMemoryDc dc(CreateCompatibleDC(target));
    if (!dc) return;
    if (!Make(composed_, shown_.width, shown_.height)) {
        // No memory for the composed frame: the frame, then the overlay on the screen.
        SelectObjectScope select(dc.Get(), shown_.bitmap.Get());
        BitBlt(target, 0, 0, shown_.width, shown_.height, dc.Get(), 0, 0, SRCCOPY);
        overlay(target);
        return;
    }
    std::memcpy(composed_.bits, shown_.bits, static_cast<std::size_t>(shown_.width) * shown_.height * 4);
    SelectObjectScope select(dc.Get(), composed_.bitmap.Get());
    overlay(dc.Get());
    BitBlt(target, 0, 0, composed_.width, composed_.height, dc.Get(), 0, 0, SRCCOPY);
}

bool FadePresenter::Mix() {
    const double elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start_).count();
    const std::size_t n = static_cast<std::size_t>(to_.width) * static_cast<std::size_t>(to_.height);
    if (elapsed >= durationMs_) {
        std::memcpy(shown_.bits, to_.bits, n * 4);
        return false;
    }
    // Red and blue in one multiply, green in another; the weights add up to 256.
    const auto a = static_cast<std::uint32_t>(std::clamp(elapsed / durationMs_ * 256.0, 0.0, 255.0));
    const std::uint32_t* from = from_.bits;
    const std::uint32_t* to = to_.bits;
    std::uint32_t* out = shown_.bits;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t f = from[i], t = to[i];
        const std::uint32_t rb = (((f & 0xFF00FFu) * (256 - a) + (t & 0xFF00FFu) * a) >> 8) & 0xFF00FFu;
        const std::uint32_t g = (((f & 0x00FF00u) * (256 - a) + (t & 0x00FF00u) * a) >> 8) & 0x00FF00u;
        out[i] = rb | g;
    }
    return true;
}

void FadePresenter::Present(HWND window, HDC target, HDC frame, int width, int height, const Overlay& overlay) {
    if (pending_ > 0) used_ = true;
    if (!used_) {
        overlay(frame);
        BitBlt(target, 0, 0, width, height, frame, 0, 0, SRCCOPY);
        return;
    }
    if (pending_ > 0) {
        // The fade starts from what is on the screen, mid-fade as much as at rest; without
        // a frame of this size on it there is nothing to fade from.
        if (shown_.Fits(width, height) && Make(from_, width, height)) {
            std::memcpy(from_.bits, shown_.bits, static_cast<std::size_t>(width) * height * 4);
            fading_ = true;
            start_ = Clock::now();
            durationMs_ = pending_;
            SetTimer(window, TimerId, RefreshInterval(window), nullptr);
        }
        pending_ = 0;
    }
    if (!Make(shown_, width, height)) {
        overlay(frame);
        BitBlt(target, 0, 0, width, height, frame, 0, 0, SRCCOPY);
        return;
    }
    if (fading_ && Make(to_, width, height) && from_.Fits(width, height)) {
        Copy(frame, to_.bitmap.Get(), width, height);
        GdiFlush();
        if (!Mix()) Finish(window);
    } else {
        fading_ = false;
        Copy(frame, shown_.bitmap.Get(), width, height);
    }
    GdiFlush();
    Draw(target, overlay);
}

void FadePresenter::Finish(HWND window) {
    // The new frame is on the screen exactly: nothing more runs until the next fade.
    fading_ = false;
    KillTimer(window, TimerId);
    from_ = Frame{};
    to_ = Frame{};
}

void FadePresenter::Step(HWND window, const Overlay& overlay) {
    if (!fading_ || !to_.Fits(shown_.width, shown_.height) || !from_.Fits(shown_.width, shown_.height)) {
        Finish(window);
        return;
    }
    if (!Mix()) Finish(window);
    WindowDc dc(window);
    if (dc) Draw(dc.Get(), overlay);
}

}  // namespace win32
