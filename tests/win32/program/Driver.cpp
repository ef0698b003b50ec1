// The whole-program test driver: processes in kill-on-close jobs, window lookup by
// process id, SendInput for keys and the mouse, BitBlt from the screen DC for pixels.
#include "Driver.h"

#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <thread>

#include "win32/platform/ControlNames.h"
#include "win32/platform/Utf8.h"

namespace driver {

namespace {

using Clock = std::chrono::steady_clock;

// Filled in by the build; the test program's arguments can replace them.
std::string lumoraPath = LUMORA_SCR;
std::string drowselPath = DROWSEL_SCR;
std::string targetPath = DRIVER_TARGET_EXE;

std::string BaseName(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ErrorText(DWORD error) { return "error " + std::to_string(error); }

// Quotes one command-line argument the way CommandLineToArgvW reads it back.
std::wstring Quoted(const std::wstring& arg) {
    std::wstring out = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') out.append(backslashes * 2 + 1, L'\\');
        else out.append(backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    out += L'"';
    return out;
}

struct FindWindows {
    DWORD pid;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectWindow(HWND hwnd, LPARAM param) {
    auto* find = reinterpret_cast<FindWindows*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(hwnd, &owner);
    if (owner == find->pid && IsWindowVisible(hwnd)) find->found.push_back(hwnd);
    return TRUE;
}

void Send(INPUT* inputs, UINT count) { SendInput(count, inputs, sizeof(INPUT)); }

INPUT KeyInput(WORD vk, bool up) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    switch (vk) {  // keys of the extended set, as a real keyboard sends them
    case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: case VK_HOME: case VK_END:
    case VK_PRIOR: case VK_NEXT: case VK_INSERT: case VK_DELETE:
        in.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
        break;
    default:
        break;
    }
    return in;
}

void UnicodeKey(wchar_t c) {
    INPUT in[2]{};
    for (int i = 0; i < 2; ++i) {
        in[i].type = INPUT_KEYBOARD;
        in[i].ki.wScan = c;
        in[i].ki.dwFlags = KEYEVENTF_UNICODE | (i ? KEYEVENTF_KEYUP : 0);
    }
    Send(in, 2);
}

Clock::time_point lastMove;
bool movedBefore = false;

void MouseButtonInput(Button button, bool up) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    switch (button) {
    case Button::Left: in.mi.dwFlags = up ? MOUSEEVENTF_LEFTUP : MOUSEEVENTF_LEFTDOWN; break;
    case Button::Right: in.mi.dwFlags = up ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_RIGHTDOWN; break;
    case Button::Middle: in.mi.dwFlags = up ? MOUSEEVENTF_MIDDLEUP : MOUSEEVENTF_MIDDLEDOWN; break;
    }
    Send(&in, 1);
}

}  // namespace

std::string WindowsPath(const std::string& path) {
    std::string out = path;
    std::replace(out.begin(), out.end(), '/', '\\');
    if (!path.empty() && path[0] == '/') out = "Z:" + out;
    return out;
}

void TakeProgramArguments(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto take = [&](const char* prefix, std::string& into) {
            const std::string p = prefix;
            if (arg.compare(0, p.size(), p) == 0) into = arg.substr(p.size());
        };
        take("--lumora=", lumoraPath);
        take("--drowsel=", drowselPath);
        take("--target=", targetPath);
    }
}

std::string LumoraPath() { return WindowsPath(lumoraPath); }
std::string DrowselPath() { return WindowsPath(drowselPath); }
std::string TargetPath() { return WindowsPath(targetPath); }

bool WaitUntil(const std::function<bool()>& condition, Millis bound) {
    const auto end = Clock::now() + bound;
    for (;;) {
        if (condition()) return true;
        if (Clock::now() >= end) return false;
        std::this_thread::sleep_for(Millis(10));
    }
}

// --- Program ---------------------------------------------------------------------

Program::Program(const std::string& path, const std::string& arguments,
                 const std::string& workingDir) {
    const std::string exe = WindowsPath(path);
    what_ = BaseName(exe) + (arguments.empty() ? "" : " " + arguments);

    std::wstring commandLine = Quoted(win32::Widen(exe));
    if (!arguments.empty()) commandLine += L" " + win32::Widen(arguments);
    const std::wstring dir = win32::Widen(WindowsPath(workingDir));

    // A kill-on-close job ends the program with the test program, even when ctest
    // kills the test program on its time-out.
    job_.Reset(CreateJobObjectW(nullptr, nullptr));
    if (job_) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (!SetInformationJobObject(job_.Get(), JobObjectExtendedLimitInformation, &limits,
                                     sizeof limits))
            job_.Reset();
    }

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(win32::Widen(exe).c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                        CREATE_SUSPENDED, nullptr, dir.empty() ? nullptr : dir.c_str(), &startup,
                        &info)) {
        note_ = "could not start: " + ErrorText(GetLastError());
        return;
    }
    process_.Reset(info.hProcess);
    win32::ScopedHandle thread(info.hThread);
    pid_ = info.dwProcessId;
    if (job_ && !AssignProcessToJobObject(job_.Get(), info.hProcess)) job_.Reset();
    ResumeThread(thread.Get());
}

Program::~Program() { Kill(); }

bool Program::Running() const {
    return process_ && WaitForSingleObject(process_.Get(), 0) == WAIT_TIMEOUT;
}

std::optional<DWORD> Program::ExitCode() const {
    if (!process_ || Running()) return std::nullopt;
    DWORD code = 0;
    if (!GetExitCodeProcess(process_.Get(), &code)) return std::nullopt;
    return code;
}

std::vector<HWND> Program::Windows() const {
    FindWindows find{pid_, {}};
    if (process_) EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&find));
    return find.found;
}

HWND Program::WaitForWindow(Millis bound, const std::string& className) const {
    const auto end = Clock::now() + bound;
    HWND result = nullptr;
    WaitUntil(
        [&] {
            for (HWND w : Windows()) {
                const std::string cls = ClassName(w);
                if (className.empty() ? cls != "#32770" : cls == className) {
                    result = w;
                    return true;
                }
            }
            return !Running();
        },
        bound);
    // Up means waiting for input too: input sent to a program still starting piles up,
    // and its mouse moves merge into one.
    if (result) {
        const auto left = std::chrono::duration_cast<Millis>(end - Clock::now()).count();
        WaitForInputIdle(process_.Get(), static_cast<DWORD>(std::max<long long>(left, 0)));
    }
    return result;
}

HWND Program::WaitForMessageBox(Millis bound) const { return WaitForWindow(bound, "#32770"); }

std::optional<DWORD> Program::WaitForExit(Millis bound) {
    if (!process_) return std::nullopt;
    const DWORD ms = static_cast<DWORD>(bound.count());
    if (WaitForSingleObject(process_.Get(), ms) == WAIT_OBJECT_0) return ExitCode();
    note_ = "did not end within " + std::to_string(bound.count()) + " ms and was killed";
    Kill();
    return std::nullopt;
}

void Program::Kill() {
    if (!Running()) return;
    if (job_) TerminateJobObject(job_.Get(), 1);
    TerminateProcess(process_.Get(), 1);
    WaitForSingleObject(process_.Get(), 5000);
}

std::string Program::Describe() const {
    std::string text = what_;
    if (pid_) text += " (pid " + std::to_string(pid_) + ")";
    text += ": ";
    if (!note_.empty()) return text + note_;
    if (Running()) return text + "running";
    if (auto code = ExitCode()) return text + "ended with exit code " + std::to_string(*code);
    return text + "not running";
}

// --- Window texts and message boxes ------------------------------------------------

std::string WindowText(HWND window) {
    wchar_t buffer[4096];
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, std::size(buffer),
                             reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG, 2000, &copied))
        return {};
    return win32::Narrow(buffer, static_cast<int>(copied));
}

std::string ClassName(HWND window) {
    wchar_t buffer[256];
    const int n = GetClassNameW(window, buffer, static_cast<int>(std::size(buffer)));
    return win32::Narrow(buffer, n);
}

std::string DialogItemText(HWND dialog, int id) {
    HWND item = GetDlgItem(dialog, id);
    return item ? WindowText(item) : std::string();
}

HWND FindControl(HWND window, const std::string& name) { return win32::FindControlWindow(window, name); }

std::string MessageBoxText(HWND box) {
    // The message is the static control 0xFFFF; fall back to the longest static text.
    if (HWND text = GetDlgItem(box, 0xFFFF)) return WindowText(text);
    std::string longest;
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (ClassName(child) != "Static") continue;
        std::string t = WindowText(child);
        if (t.size() > longest.size()) longest = std::move(t);
    }
    return longest;
}

bool DismissMessageBox(HWND box) { return AnswerMessageBox(box, GetDlgItem(box, IDOK) ? IDOK : IDCANCEL); }

bool AnswerMessageBox(HWND box, int id) {
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, id)));
    return WaitUntil([&] { return !IsWindow(box); }, Millis(3000));
}

// --- Keyboard and mouse ------------------------------------------------------------

bool Activate(HWND window) {
    return WaitUntil(
        [&] {
            if (GetForegroundWindow() == window) return true;
            SetForegroundWindow(window);
            return false;
        },
        Millis(3000));
}

void KeyDown(WORD vk) {
    INPUT in = KeyInput(vk, false);
    Send(&in, 1);
}

void KeyUp(WORD vk) {
    INPUT in = KeyInput(vk, true);
    Send(&in, 1);
}

void PressKey(WORD vk) {
    INPUT in[2] = {KeyInput(vk, false), KeyInput(vk, true)};
    Send(in, 2);
}

void TypeText(const std::string& utf8) {
    for (wchar_t c : win32::Widen(utf8)) {
        const SHORT scan = VkKeyScanW(c);
        const WORD vk = LOBYTE(scan);
        const BYTE shifts = HIBYTE(scan);
        if (scan == -1 || (shifts & ~1) != 0) {  // no key, or one needing Ctrl or Alt
            UnicodeKey(c);
            continue;
        }
        if (shifts & 1) {
            INPUT in[4] = {KeyInput(VK_SHIFT, false), KeyInput(vk, false), KeyInput(vk, true),
                           KeyInput(VK_SHIFT, true)};
            Send(in, 4);
        } else {
            PressKey(vk);
        }
    }
}

void MoveMouse(int x, int y) {
    if (movedBefore) std::this_thread::sleep_until(lastMove + Millis(30));
    // Absolute input is 0..65535 across the primary screen; aim at the middle of the
    // pixel so that rounding either way lands on it.
    const Rect screen = ScreenRect();
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dx = static_cast<LONG>(((2LL * (x - screen.left) + 1) * 65536) / (2LL * screen.Width()));
    in.mi.dy = static_cast<LONG>(((2LL * (y - screen.top) + 1) * 65536) / (2LL * screen.Height()));
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    Send(&in, 1);
    lastMove = Clock::now();
    movedBefore = true;
}

void MouseDown(Button button) { MouseButtonInput(button, false); }
void MouseUp(Button button) { MouseButtonInput(button, true); }

void Click(Button button) {
    MouseDown(button);
    MouseUp(button);
}

POINT CursorPosition() {
    POINT p{};
    GetCursorPos(&p);
    return p;
}

Frozen::Frozen(const Program& program) {
    win32::ScopedHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    if (!snapshot) return;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot.Get(), &entry); more; more = Thread32Next(snapshot.Get(), &entry)) {
        if (entry.th32OwnerProcessID != program.Id()) continue;
        win32::ScopedHandle thread(OpenThread(THREAD_SUSPEND_RESUME, FALSE, entry.th32ThreadID));
        if (thread && SuspendThread(thread.Get()) != static_cast<DWORD>(-1)) threads_.push_back(std::move(thread));
    }
}

Frozen::~Frozen() {
    for (const win32::ScopedHandle& thread : threads_) ResumeThread(thread.Get());
}

// --- Screen ------------------------------------------------------------------------

std::string ToString(const Rect& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" +
           std::to_string(r.right) + "," + std::to_string(r.bottom) + ")";
}

Rect ScreenRect() { return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

Rect WindowRect(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return {r.left, r.top, r.right, r.bottom};
}

Rect ClientRectOnScreen(HWND window) {
    RECT r{};
    GetClientRect(window, &r);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    return {origin.x, origin.y, origin.x + r.right, origin.y + r.bottom};
}

Capture::Capture(const Rect& region) : region_(region) {
    if (region.Width() <= 0 || region.Height() <= 0) return;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = region.Width();
    bi.bmiHeader.biHeight = -region.Height();  // top-down
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;

    win32::WindowDc screen(nullptr);
    win32::ScopedMemoryDc memory(CreateCompatibleDC(screen.Get()));
    void* bits = nullptr;
    win32::ScopedBitmap bitmap(CreateDIBSection(screen.Get(), &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!screen || !memory || !bitmap || !bits) return;
    {
        win32::SelectObjectScope select(memory.Get(), bitmap.Get());
        if (!BitBlt(memory.Get(), 0, 0, region.Width(), region.Height(), screen.Get(), region.left,
                    region.top, SRCCOPY))
            return;
    }
    GdiFlush();
    const auto* p = static_cast<const std::uint32_t*>(bits);
    pixels_.assign(p, p + static_cast<size_t>(region.Width()) * region.Height());
    for (auto& px : pixels_) px &= 0xFFFFFF;
}

std::uint32_t Capture::Pixel(int x, int y) const {
    if (!Ok() || x < region_.left || y < region_.top || x >= region_.right || y >= region_.bottom)
        return 0xFFFFFFFF;
    return pixels_[static_cast<size_t>(y - region_.top) * region_.Width() + (x - region_.left)];
}

bool Capture::SaveBmp(const std::string& path) const {
    if (!Ok()) return false;
    const int w = region_.Width(), h = region_.Height();
    const int stride = (w * 3 + 3) & ~3;
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER info{};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + static_cast<DWORD>(stride) * h;
    info.biSize = sizeof info;
    info.biWidth = w;
    info.biHeight = h;  // bottom-up
    info.biPlanes = 1;
    info.biBitCount = 24;
    std::vector<unsigned char> rows(static_cast<size_t>(stride) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint32_t px = pixels_[static_cast<size_t>(y) * w + x];
            unsigned char* out = &rows[static_cast<size_t>(h - 1 - y) * stride + x * 3];
            out[0] = px & 0xFF;
            out[1] = (px >> 8) & 0xFF;
            out[2] = (px >> 16) & 0xFF;
        }
    win32::ScopedFile f(CreateFileW(win32::Widen(WindowsPath(path)).c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!f) return false;
    DWORD written = 0;
    return WriteFile(f.Get(), &file, sizeof file, &written, nullptr) &&
           WriteFile(f.Get(), &info, sizeof info, &written, nullptr) &&
           WriteFile(f.Get(), rows.data(), static_cast<DWORD>(rows.size()), &written, nullptr) &&
           written == rows.size();
}

Capture CaptureScreen() { return Capture(ScreenRect()); }

std::uint32_t ScreenPixel(int x, int y) { return Capture({x, y, x + 1, y + 1}).Pixel(x, y); }

std::string ColorText(std::uint32_t rgb) {
    char text[16];
    std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(rgb & 0xFFFFFF));
    return text;
}

// --- Files -------------------------------------------------------------------------

std::string CopyInto(const std::string& file, const std::string& directory) {
    const std::string from = WindowsPath(file);
    const std::string to = WindowsPath(directory) + "\\" + BaseName(from);
    if (!CopyFileW(win32::Widen(from).c_str(), win32::Widen(to).c_str(), FALSE)) return {};
    return to;
}

std::string ReadShared(const std::string& path) {
    win32::ScopedFile file(CreateFileW(win32::Widen(WindowsPath(path)).c_str(), GENERIC_READ,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    std::string text;
    if (!file) return text;
    char buffer[4096];
    DWORD n = 0;
    while (ReadFile(file.Get(), buffer, sizeof buffer, &n, nullptr) && n > 0) text.append(buffer, n);
    return text;
}

// --- Environment -------------------------------------------------------------------

ScopedEnvironment::ScopedEnvironment(const std::string& name, const std::string& value)
    : name_(win32::Widen(name)) {
    SetEnvironmentVariableW(name_.c_str(), win32::Widen(value).c_str());
}

ScopedEnvironment::~ScopedEnvironment() { SetEnvironmentVariableW(name_.c_str(), nullptr); }

}  // namespace driver
