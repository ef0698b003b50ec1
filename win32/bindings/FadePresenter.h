// How a form window puts its frames on the screen: at once, or, when the form asked for
// it, each new frame fading in over the one on screen, the captions drawn over every step
// unfaded. The fade is drawn at the monitor's refresh by a timer that runs only while a
// fade does, so nothing runs between fades; each step mixes and draws only the rectangle
// in which the two frames differ, in bitmaps kept while the window lives.
#pragma once

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <functional>

#include "media/FrameMix.h"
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
    // Where the next frame of width x height is to be painted: once a form has asked for
    // fades, a bitmap kept for it (made again only for a new size); otherwise null, and
    // the frame is painted into a bitmap of the caller's. A fade under way that the next
    // frame interrupts stops here, where it stands, before the kept bitmap is painted over.
    HBITMAP Canvas(int width, int height);
    // Puts the frame held by the memory DC frame (width x height) on target, a DC of
    // window, with overlay drawn over it: at once, or as the first or the current step of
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
    // Whether the kept bitmaps are there for frames of this size, made when they are not.
    bool Keep(int width, int height);
    // The weight of the new frame in the mix, out of 256, as far through the fade as the
    // clock says; 256 once the fade is over.
    int Weight() const;
    // The step at weight into composed_ (the changed rectangle, or all of it), the overlay
    // over it, on target.
    void Draw(HDC target, int weight, bool whole, const Overlay& overlay);
    void Finish(HWND window);

    int pending_ = 0;     // a fade asked for, in ms, not started yet
    bool used_ = false;   // fades were asked for: the frame on screen is kept
    bool fading_ = false;
    bool onScreen_ = false;  // shown_ holds the frame on the screen
    Clock::time_point start_;
    int durationMs_ = 0;
    media::PixelRect changed_;  // where from and to differ, during a fade
    // The frame on the screen, without the overlay; during a fade the one it started from.
    Frame shown_;
    Frame next_;      // the canvas: the frame being painted, or that a fade goes to
    Frame composed_;  // a step or a frame with the overlay, as it goes to the screen
};

}  // namespace win32
