// Plays decoded songs through the wave output (waveOut) on a thread of its own: a few
// buffers of about 100 ms each, refilled from the song's decoder as each one comes back.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace media {
class Mp3Decoder;
}

namespace win32 {

using media::Mp3Decoder;

// Create and call it on one thread; its reports come from the output thread.
class WaveOutput {
public:
    enum class Outcome {
        Ended,       // the song's last buffer has been played
        DeviceLost,  // the device failed or stopped taking buffers; nothing plays now
    };
    // Called on the output thread once for each song that was started and not stopped.
    using Report = std::function<void(unsigned song, Outcome outcome)>;

    explicit WaveOutput(Report report);
    // Stops what plays and ends the thread.
    ~WaveOutput();
    WaveOutput(const WaveOutput&) = delete;
    WaveOutput& operator=(const WaveOutput&) = delete;

    // Plays the decoder's song, numbered song, in place of whatever plays. Returns once the
    // device is open for it: false, with the reason in error, when it cannot be opened.
    // An open device is kept for the next song of the same format, so songs follow each
    // other without a gap.
    bool Play(std::unique_ptr<Mp3Decoder> decoder, unsigned song, std::string& error);
    // Ends the song that plays at once, without a report.
    void Stop();

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;  // the thread holds it too
    std::thread thread_;
};

}  // namespace win32
