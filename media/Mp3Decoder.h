// One MP3 song decoded by libmpg123 into 16-bit PCM. Opening checks that the bytes really
// hold MPEG audio; reading then yields the samples in the order they are to be played.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "media/ByteSource.h"

namespace media {

// Signed 16-bit samples, interleaved by channel.
struct PcmFormat {
    long rate = 0;
    int channels = 0;
    bool operator==(const PcmFormat& o) const { return rate == o.rate && channels == o.channels; }
    bool operator!=(const PcmFormat& o) const { return !(*this == o); }
};

// Not bound to a thread: open it on one, read it on another, one at a time.
class Mp3Decoder {
public:
    // Takes the song's bytes. ID3v2 tags at their start are skipped by seeking, whatever
    // their size, and so are zero bytes after them; there an MPEG audio frame header must
    // stand, the next frame's header where the first one says, and the first frame must
    // decode. Otherwise null, with the reason in error. With an output format, every
    // sample comes in it, whatever the song's rate and channels: libmpg123 resamples and
    // mixes; without one, the song's own format.
    static std::unique_ptr<Mp3Decoder> Open(std::unique_ptr<ByteSource> source, std::string& error,
                                            const PcmFormat& output = {});
    ~Mp3Decoder();
    Mp3Decoder(const Mp3Decoder&) = delete;
    Mp3Decoder& operator=(const Mp3Decoder&) = delete;

    enum class Result {
        Full,       // out is full
        NewFormat,  // what follows has another format (Format() tells it)
        End,        // the song is over: its end, or a part that cannot be read or decoded
    };
    // Copies the next samples into out, up to size bytes; done tells how many it copied,
    // whole sample frames only.
    Result Read(std::uint8_t* out, std::size_t size, std::size_t& done);
    // The format of the samples that Read copies next.
    const PcmFormat& Format() const;

    // Bytes read from the source so far, tags included.
    std::uint64_t BytesRead() const;

    // The frames the song has as libmpg123 counts them: an encoder's info frame's count
    // when it can be used (no file of its size holds more, and libmpg123 takes it in every
    // build), otherwise an estimate from the file's size; 0 when there is none.
    std::int64_t Frames() const;

private:
    struct State;
    explicit Mp3Decoder(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace media
