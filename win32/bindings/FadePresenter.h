// How a form window puts its frames on the screen: at once, or, when the form asked for
// it, each new frame fading in over the one on screen, the captions drawn over every step
// unfaded. The fade is drawn at the monitor's refresh by a timer that runs only while a
// fade does, so nothing runs between fades.
#pragma once

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <functional>

#include "win32/platform/Scoped.h"

namespace win32 {

class FadePresenter {
public:
    // The window timer that steps a fade; no control timer uses it.
    static constexpr UINT_PTR TimerId = 0xFADE;

    // Draws what stands over the frame (the captions) into a DC holding the frame.
    using Overlay = std::function<void(HDC)>;

    // The next frame presented fades in over the one on screen now, over ms.
    void Begin(int ms) { pending_ = ms; }
    // Puts the frame held by the memory DC frame (width x height) on target, a DC of
    // window, with overlay drawn over it: at once, or as the start or the current step of
    // a fade. Only the frame fades: what overlay draws stands over each step as it is now,
    // so a caption changes once, at the start of the fade.
    void Present(HWND window, HDC target, HDC frame, int width, int height, const Overlay& overlay);
    // The fade timer: draws the next step on window; the last step is the new frame itself.
    void Step(HWND window, const Overlay& overlay);
    bool Fading() const { return fading_; }

private:
    struct Frame {
        ScopedBitmap bitmap;
        std::uint32_t* bits = nullptr;
        int width = 0, height = 0;
        bool Fits(int w, int h) const { return bits && width == w && height == h; }
    };
    using Clock = std::chrono::steady_clock;

    static bool Make(Frame& f, int width, int height);
    // shown_ as far through the fade as the clock says; false once the fade is over.
    bool Mix();
    void Finish(HWND window);
    // shown_ with overlay over it, on target.
    void Draw(HDC target, const Overlay& overlay);

    int pending_ = 0;          // a fade asked for, in ms, not started yet
    bool used_ = false;        // fades were asked for: the frame on screen is kept
    bool fading_ = false;
    Clock::time_point start_;
    int durationMs_ = 0;
    Frame shown_;  // what is on the screen
    Frame from_;   // the frame the fade started from
    Frame to_;     // the frame it fades to
    Frame composed_;  // shown_ with the overlay, as it goes to the screen
};

}  // namespace win32
