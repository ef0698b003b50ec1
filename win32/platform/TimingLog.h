// The opt-in picture timing log: when LUMORA_TIMING_LOG names a file, every picture the
// show gives an image appends one line with the time from the start of its showing (the
// show hiding the image to load it) to its first paint, and whether it had been prepared
// ahead; a picture that cannot be shown gets its line, with the reason, when that is
// known: at its first paint when its decode failed, at once when it was refused before
// decoding (too large, not a picture, cannot read) or given up while it decoded. The
// benchmark reads it; without the variable nothing is written.
#pragma once

#include <memory>
#include <string>

#include "win32/platform/AppendLog.h"

namespace win32 {

class TimingLog {
public:
    // Null when LUMORA_TIMING_LOG is unset or its file cannot be opened.
    static std::unique_ptr<TimingLog> FromEnvironment();
    ~TimingLog();
    TimingLog(const TimingLog&) = delete;
    TimingLog& operator=(const TimingLog&) = delete;

    // Lines look like
    //   picture 3.2 ms prepared decode 41.0 ms: C:\Pictures\a.jpg
    //   picture 88.1 ms waited decode 80.5 ms: C:\Pictures\b.jpg
    //   picture 0.4 ms failed (damaged) decode 2.0 ms: C:\Pictures\broken.jpg
    //   picture 0.1 ms failed (not a picture) decode 0.0 ms: C:\Pictures\notes.jpg
    //   picture 2000.6 ms failed (too slow) decode 2000.3 ms: C:\Pictures\huge.jpg
    // and, for a picture with a colour profile, how its colours were drawn:
    //   picture 3.5 ms prepared decode 44.2 ms, colours converted: C:\Pictures\phone.jpg
    //   picture 3.1 ms prepared decode 40.8 ms, colours as stored (damaged colour profile): C:\Pictures\c.jpg
    void Picture(double tickToPaintMs, const std::string& how, double decodeMs, const std::string& path,
                 const std::string& colours = {});

private:
    explicit TimingLog(std::unique_ptr<AppendLog> log);
    std::unique_ptr<AppendLog> log_;
};

}  // namespace win32
