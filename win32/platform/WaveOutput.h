// Opens, checks, decodes and plays songs on a thread of its own, through the wave output
// (waveOut): a few buffers of about 100 ms each, refilled from the song's decoder as each
// one comes back. Every song is played in one format, so the device is opened once.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "media/Mp3Decoder.h"

namespace win32 {

// Create and call it on one thread; its reports come from the output thread. No call
// waits for that thread: each is a request it carries out in turn and answers.
class WaveOutput {
public:
    // The format every song is played in: songs of other rates or channel counts are
    // converted by their decoder.
    static constexpr media::PcmFormat Format{44100, 2};

    enum class Outcome {
        Opened,       // the song's file holds MPEG audio that decodes
        OpenFailed,   // it does not, or it cannot be read (error says why)
        Started,      // the song plays
        StartFailed,  // it cannot play (error says why)
        Ended,        // the song's last buffer has been played
        DeviceLost,   // the device failed or stopped taking buffers; nothing plays now
    };
    // Called on the output thread, for the song the request was made for.
    using Report = std::function<void(unsigned song, Outcome outcome, const std::string& error)>;

    explicit WaveOutput(Report report);
    // Stops what plays and ends the thread: a song still being opened is given up, and
    // the thread goes on alone until its file system call returns.
    ~WaveOutput();
    WaveOutput(const WaveOutput&) = delete;
    WaveOutput& operator=(const WaveOutput&) = delete;

    // Stops what plays and opens the file at path as song number song (numbers grow);
    // an earlier song still being opened is given up unreported.
    void Open(unsigned song, const std::string& path);
    // Plays song from its start, the one last opened; a song played before is opened
    // again. The device, opened for the first song, stays open for the next.
    void Play(unsigned song);
    // Ends the song that plays at once, without a report.
    void Stop();
    // Holds the song that plays where it is, or lets it go on from there; no report.
    void Hold(bool on);

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;  // the thread holds it too
    std::thread thread_;
};

}  // namespace win32
