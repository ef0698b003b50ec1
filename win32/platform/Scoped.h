// Small owners for Windows handles: each releases what it holds when it goes out of
// scope, so no error path frees anything by hand.
#pragma once

#include <windows.h>


namespace win32 {

// Owns one value of handle type H and releases it with Traits::Release when it holds
// something other than Traits::Invalid().
template <typename H, typename Traits>
class Scoped {
public:
    Scoped() = default;
    explicit Scoped(H h) : h_(h) {}
    ~Scoped() { Reset(); }
    Scoped(const Scoped&) = delete;
    Scoped& operator=(const Scoped&) = delete;
    Scoped(Scoped&& other) noexcept : h_(other.Release()) {}
    Scoped& operator=(Scoped&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }

    H Get() const { return h_; }
    explicit operator bool() const { return h_ != Traits::Invalid(); }
    // Gives up ownership without releasing.
    H Release() {
        H h = h_;
        h_ = Traits::Invalid();
        return h;
    }
    void Reset(H h = Traits::Invalid()) {
        if (h_ != Traits::Invalid()) Traits::Release(h_);
        h_ = h;
    }

private:
    H h_ = Traits::Invalid();
};

struct WindowTraits {
    static HWND Invalid() { return nullptr; }
    static void Release(HWND h) { DestroyWindow(h); }
};
struct GdiObjectTraits {
    static HGDIOBJ Invalid() { return nullptr; }
    static void Release(HGDIOBJ h) { DeleteObject(h); }
};
struct MemoryDcTraits {
    static HDC Invalid() { return nullptr; }
    static void Release(HDC h) { DeleteDC(h); }
};
struct HandleTraits {  // kernel handles that use nullptr for "none"
    static HANDLE Invalid() { return nullptr; }
    static void Release(HANDLE h) { CloseHandle(h); }
};
struct FileHandleTraits {  // CreateFile results
    static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
    static void Release(HANDLE h) { CloseHandle(h); }
};
struct FindHandleTraits {  // FindFirstFile results
    static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
    static void Release(HANDLE h) { FindClose(h); }
};
struct MenuTraits {  // a menu no window or menu holds yet
    static HMENU Invalid() { return nullptr; }
    static void Release(HMENU h) { DestroyMenu(h); }
};

using ScopedWindow = Scoped<HWND, WindowTraits>;
using ScopedMemoryDc = Scoped<HDC, MemoryDcTraits>;
using ScopedHandle = Scoped<HANDLE, HandleTraits>;
using ScopedFile = Scoped<HANDLE, FileHandleTraits>;
using ScopedFind = Scoped<HANDLE, FindHandleTraits>;
using ScopedMenu = Scoped<HMENU, MenuTraits>;

// A GDI object (bitmap, font, brush, pen) of a concrete handle type.
template <typename T>
class ScopedGdi {
public:
    ScopedGdi() = default;
    explicit ScopedGdi(T h) : h_(h) {}
    T Get() const { return static_cast<T>(h_.Get()); }
    explicit operator bool() const { return static_cast<bool>(h_); }
    void Reset(T h = nullptr) { h_.Reset(h); }

private:
    Scoped<HGDIOBJ, GdiObjectTraits> h_;
};

using ScopedBitmap = ScopedGdi<HBITMAP>;
using ScopedFont = ScopedGdi<HFONT>;
using ScopedBrush = ScopedGdi<HBRUSH>;

// A device context from GetDC, given back with ReleaseDC.
class WindowDc {
public:
    explicit WindowDc(HWND hwnd) : hwnd_(hwnd), dc_(GetDC(hwnd)) {}
    ~WindowDc() {
        if (dc_) ReleaseDC(hwnd_, dc_);
    }
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    HDC Get() const { return dc_; }
    explicit operator bool() const { return dc_ != nullptr; }

private:
    HWND hwnd_;
    HDC dc_;
};

// BeginPaint / EndPaint around a WM_PAINT.
class PaintDc {
public:
    explicit PaintDc(HWND hwnd) : hwnd_(hwnd) { dc_ = BeginPaint(hwnd, &ps_); }
    ~PaintDc() { EndPaint(hwnd_, &ps_); }
    PaintDc(const PaintDc&) = delete;
    PaintDc& operator=(const PaintDc&) = delete;
    HDC Get() const { return dc_; }

private:
    HWND hwnd_;
    PAINTSTRUCT ps_{};
    HDC dc_ = nullptr;
};

// Selects an object into a DC and puts the previous one back on scope exit.
class SelectObjectScope {
public:
    SelectObjectScope(HDC dc, HGDIOBJ obj) : dc_(dc), old_(SelectObject(dc, obj)) {}
    ~SelectObjectScope() {
        if (old_ && old_ != HGDI_ERROR) SelectObject(dc_, old_);
    }
    SelectObjectScope(const SelectObjectScope&) = delete;
    SelectObjectScope& operator=(const SelectObjectScope&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};

}  // namespace win32
