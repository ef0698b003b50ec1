// HeldPipe: an overlapped pipe server, so that every wait of the test has a limit.
#include "HeldPipe.h"

#include <windows.h>

#include <atomic>

#include "win32/platform/Scoped.h"
#include "win32/platform/Utf8.h"

namespace testsupport {

struct HeldPipe::State {
    std::wstring name;
    win32::ScopedFile pipe;
    win32::ScopedHandle event{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    OVERLAPPED connect{};
    bool connecting = false, connected = false;

    // Closes this end, once a wait for a reader is over.
    void Close() {
        if (connecting) {
            DWORD unused = 0;
            CancelIoEx(pipe.Get(), &connect);
            GetOverlappedResult(pipe.Get(), &connect, &unused, TRUE);
        }
        connected = connecting = false;
        pipe.Reset();
    }
    // A new end of the pipe, waiting for its reader.
    void Listen() {
        Close();
        pipe.Reset(CreateNamedPipeW(name.c_str(), PIPE_ACCESS_OUTBOUND | FILE_FLAG_OVERLAPPED,
                                    PIPE_TYPE_BYTE | PIPE_WAIT, 1, 64 * 1024, 64 * 1024, 0, nullptr));
        connected = connecting = false;
        if (!pipe) return;
        connect = OVERLAPPED{};
        connect.hEvent = event.Get();
        ResetEvent(event.Get());
        if (ConnectNamedPipe(pipe.Get(), &connect)) {
            connected = true;
        } else if (GetLastError() == ERROR_PIPE_CONNECTED) {
            connected = true;
        } else if (GetLastError() == ERROR_IO_PENDING) {
            connecting = true;
        }
    }
};

HeldPipe::HeldPipe(const std::string& tag) : state_(new State) {
    static std::atomic<int> serial{0};
    path_ = "\\\\.\\pipe\\lumora-" + tag + "-" + std::to_string(GetCurrentProcessId()) + "-" +
            std::to_string(++serial);
    state_->name = win32::Widen(path_);
    state_->Listen();
}

HeldPipe::~HeldPipe() {
    state_->Close();
    delete state_;
}

bool HeldPipe::Ok() const { return state_->pipe && (state_->connecting || state_->connected); }

bool HeldPipe::WaitForReader(int limitMs) {
    if (state_->connected) return true;
    if (!state_->connecting || WaitForSingleObject(state_->event.Get(), static_cast<DWORD>(limitMs)) != WAIT_OBJECT_0)
        return false;
    DWORD unused = 0;
    state_->connecting = false;
    state_->connected = GetOverlappedResult(state_->pipe.Get(), &state_->connect, &unused, FALSE) != FALSE;
    return state_->connected;
}

bool HeldPipe::Write(const std::string& bytes) {
    if (!state_->connected) return false;
    OVERLAPPED at{};
    win32::ScopedHandle done(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    at.hEvent = done.Get();
    DWORD written = 0;
    if (!WriteFile(state_->pipe.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), nullptr, &at) &&
        GetLastError() != ERROR_IO_PENDING)
        return false;
    // The pipe's buffer takes the few bytes the tests write; a reader that has stopped
    // reading ends the wait with its end of the pipe.
    if (WaitForSingleObject(done.Get(), 10000) != WAIT_OBJECT_0) {
        CancelIoEx(state_->pipe.Get(), &at);
        GetOverlappedResult(state_->pipe.Get(), &at, &written, TRUE);
        return false;
    }
    return GetOverlappedResult(state_->pipe.Get(), &at, &written, FALSE) && written == bytes.size();
}

bool HeldPipe::ReaderGone() {
    if (!state_->connected) return false;
    // A write of nothing fails once the reader has closed its end.
    DWORD written = 0;
    OVERLAPPED at{};
    win32::ScopedHandle done(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    at.hEvent = done.Get();
    if (!WriteFile(state_->pipe.Get(), "", 0, nullptr, &at) && GetLastError() != ERROR_IO_PENDING) return true;
    return !GetOverlappedResult(state_->pipe.Get(), &at, &written, TRUE);
}

void HeldPipe::Release() {
    // Closing this end gives the reader the end of the file after what it was written.
    state_->Listen();
}

}  // namespace testsupport
