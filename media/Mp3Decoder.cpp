// Mp3Decoder: checks the start of the bytes for MPEG audio, then lets libmpg123 read them
// from the first frame on through a reader of our own (64-bit offsets, tags before the
// audio skipped by seeking, never read).

// libmpg123's calls with 64-bit file offsets, as mpg123.h maps them.
#define _FILE_OFFSET_BITS 64

#include "media/Mp3Decoder.h"

#include <mpg123.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace media {

namespace {

// Zero bytes after the tags that some taggers leave; libmpg123 skips as much junk.
constexpr std::int64_t kMaxZeroPadding = 64 * 1024;

// The length in bytes of the MPEG audio frame that the 4-byte header h begins, 0 for
// a free-format frame (no length in its header), -1 when h is no frame header.
int FrameLength(std::uint32_t h) {
    if ((h & 0xFFE00000u) != 0xFFE00000u) return -1;  // 11 bits of frame sync
    const int version = (h >> 19) & 3;                // 3 MPEG 1, 2 MPEG 2, 0 MPEG 2.5
    const int layer = 4 - static_cast<int>((h >> 17) & 3);  // 4 is reserved
    const int bitrateIndex = (h >> 12) & 15;
    const int rateIndex = (h >> 10) & 3;
    if (version == 1 || layer == 4 || bitrateIndex == 15 || rateIndex == 3) return -1;
    if (bitrateIndex == 0) return 0;

    static const int kKbps[2][3][15] = {
        {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
         {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
         {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
        {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
    static const long kRates[3] = {44100, 48000, 32000};
    const bool mpeg1 = version == 3;
    const long rate = kRates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    const long bitrate = kKbps[mpeg1 ? 0 : 1][layer - 1][bitrateIndex] * 1000L;
    const int padding = (h >> 9) & 1;
    if (layer == 1) return static_cast<int>((12 * bitrate / rate + padding) * 4);
    const long perRate = layer == 3 && !mpeg1 ? 72 : 144;
    return static_cast<int>(perRate * bitrate / rate + padding);
}

// No layer III frame is shorter than this (8 kbit/s at 24 kHz).
constexpr std::int64_t kShortestFrame = 24;

// libmpg123 works out where a song's last sample lies from the count of frames an encoder's
// info frame gives, and with its resampler it walks there a frame at a time: a count no
// file of its size can hold (billions in a few KB) kept it busy for seconds. The builds'
// libmpg123 differ in the width of long and off_t: 32 bits on Windows, where it ignores a
// count past ULONG_MAX / 4 / 1152 frames itself and its sample positions wrap past 2^31,
// and 64 natively. A count is used only within both, so that every build plays a song
// alike: at most kMaxUsedFrames, and its samples, at the rate given out, fewer than 2^31.
constexpr std::int64_t kMaxUsedFrames = 4294967295ll / 4 / 1152;  // 932 067: 6 hours at 44.1 kHz
constexpr std::int64_t kMaxUsedSamples = 2147483647;

// Frames of one stream agree in version, layer, sample rate and whether they are mono.
bool SameStream(std::uint32_t a, std::uint32_t b) {
    constexpr std::uint32_t kMask = 0xFFFE0C00u;
    const bool monoA = ((a >> 6) & 3) == 3, monoB = ((b >> 6) & 3) == 3;
    return (a & kMask) == (b & kMask) && monoA == monoB;
}

std::uint32_t BigEndian(const std::uint8_t* b) {
    return (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) | b[3];
}

struct HandleDeleter {
    void operator()(mpg123_handle* mh) const { mpg123_delete(mh); }
};

}  // namespace

struct Mp3Decoder::State {
    explicit State(std::unique_ptr<ByteSource> s) : source(std::move(s)), reader(*source) {}
    std::unique_ptr<ByteSource> source;
    ByteReader reader;  // what libmpg123 reads through, front to back
    std::int64_t size = 0;
    std::int64_t audioStart = 0;  // where libmpg123's view of the file begins
    std::uint64_t bytesChecked = 0;  // read while looking for the audio
    bool readFailed = false;         // a read of the source failed while looking
    bool lengthImpossible = false;   // an info frame claims more frames than fit or than every build takes
    std::unique_ptr<mpg123_handle, HandleDeleter> mh;
    PcmFormat format;
    const std::uint8_t* frame = nullptr;  // the decoded frame not yet copied out, in libmpg123's buffer
    std::size_t frameLeft = 0;
    bool ended = false;

    // Reads up to n bytes at the absolute offset at; the count read.
    std::size_t ReadAt(std::int64_t at, void* out, std::size_t n) {
        std::size_t done = 0;
        if (at < 0) return 0;
        if (!source->ReadAt(static_cast<std::uint64_t>(at), out, n, done)) {
            readFailed = true;
            return 0;
        }
        bytesChecked += done;
        return done;
    }

    // Finds where the audio begins: past the ID3v2 tags and zero padding, at a frame
    // header whose next frame follows where it says. Empty, or the reason it is none.
    std::string FindAudioStart();
    // A libmpg123 handle that reads the file from audioStart on, taking what it finds in
    // the format given, or in the song's own; null, with the reason in error.
    std::unique_ptr<mpg123_handle, HandleDeleter> OpenHandle(const PcmFormat& output, bool useLength,
                                                             std::string& error);
    // Whether the length libmpg123 takes from the song (the frame count of the first info
    // frame it finds, wherever that is) is one it may use, played at the output's rate.
    bool LengthUsable(const PcmFormat& output);
    // Hands the file from audioStart on to libmpg123 and decodes the first frame, into
    // output when it is given.
    std::string StartDecoding(const PcmFormat& output);

    // libmpg123's view of the bytes begins at audioStart.
    static mpg123_ssize_t ReadCallback(void* self, void* out, size_t n) {
        State& s = *static_cast<State*>(self);
        const std::size_t got = s.reader.Read(out, n);
        return got == 0 && s.reader.Failed() ? -1 : static_cast<mpg123_ssize_t>(got);
    }
    static off_t SeekCallback(void* self, off_t offset, int whence) {
        State& s = *static_cast<State*>(self);
        const std::int64_t now = static_cast<std::int64_t>(s.reader.Position());
        const std::int64_t base = whence == SEEK_SET ? s.audioStart : whence == SEEK_CUR ? now : s.size;
        const std::int64_t to = base + static_cast<std::int64_t>(offset);
        if (to < s.audioStart || to > s.size) return -1;
        s.reader.Seek(static_cast<std::uint64_t>(to));
        return static_cast<off_t>(to - s.audioStart);
    }
};

std::string Mp3Decoder::State::FindAudioStart() {
    std::int64_t at = 0;
    std::uint8_t head[10];
    // ID3v2: "ID3", version, revision, flags, a 28-bit size in four 7-bit bytes; a footer
    // of 10 more bytes when flag 0x10 is set. Read through a small buffer: a file may
    // chain millions of empty tags, which would otherwise cost a read each.
    ByteReader tags(*source, 4096);
    auto readHead = [&] {
        tags.Seek(static_cast<std::uint64_t>(at));
        return tags.Read(head, 10) == 10;
    };
    while (readHead() && std::memcmp(head, "ID3", 3) == 0 && head[3] != 0xFF && head[4] != 0xFF &&
           ((head[6] | head[7] | head[8] | head[9]) & 0x80) == 0) {
        const std::int64_t body = (std::int64_t(head[6]) << 21) | (head[7] << 14) | (head[8] << 7) | head[9];
        at += 10 + body + ((head[5] & 0x10) ? 10 : 0);
    }
    bytesChecked += tags.BytesFetched();
    if (tags.Failed()) readFailed = true;
    std::uint8_t block[4096];
    for (std::int64_t zeros = 0;; zeros += sizeof block) {
        if (at >= size) return "nothing but tags and zero bytes";
        if (zeros >= kMaxZeroPadding) return "more than 64 KB of zero bytes before the audio";
        const std::size_t n = ReadAt(at, block, sizeof block);
        const std::uint8_t* nonzero = std::find_if(block, block + n, [](std::uint8_t b) { return b != 0; });
        at += nonzero - block;
        if (nonzero != block + n || n == 0) break;
    }

    std::uint8_t first[4], next[4];
    char where[64];
    std::snprintf(where, sizeof where, " at byte %lld", static_cast<long long>(at));
    if (ReadAt(at, first, 4) < 4 || FrameLength(BigEndian(first)) < 0)
        return std::string("no MPEG audio frame header") + where;
    const int length = FrameLength(BigEndian(first));
    // A false sync in other data is rarely followed by a second header where it points.
    // A song of one frame may end there, or a tag may follow it.
    if (length > 0 && ReadAt(at + length, next, 4) == 4 && std::memcmp(next, "TAG", 3) != 0 &&
        std::memcmp(next, "ID3", 3) != 0 && std::memcmp(next, "APE", 3) != 0 &&
        (FrameLength(BigEndian(next)) < 0 || !SameStream(BigEndian(first), BigEndian(next))))
        return std::string("no second MPEG audio frame where the first one ends, which begins") + where;
    audioStart = at;
    return {};
}

std::unique_ptr<mpg123_handle, HandleDeleter> Mp3Decoder::State::OpenHandle(const PcmFormat& output, bool useLength,
                                                                           std::string& error) {
    int code = MPG123_OK;
    std::unique_ptr<mpg123_handle, HandleDeleter> handle(mpg123_new(nullptr, &code));
    if (!handle) {
        error = std::string("libmpg123: ") + mpg123_plain_strerror(code);
        return nullptr;
    }
    // Tags inside the stream are passed over unread; only 16-bit samples, at any rate or
    // at the one asked for, which libmpg123 then resamples to (its automatic resampling).
    mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_SKIP_ID3V2, 0);
    // Without its length the frames the file holds play as they come.
    if (!useLength) mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_IGNORE_STREAMLENGTH, 0);
    mpg123_format_none(handle.get());
    if (output.rate > 0) {
        if (mpg123_format(handle.get(), output.rate, output.channels == 1 ? MPG123_MONO : MPG123_STEREO,
                          MPG123_ENC_SIGNED_16) != MPG123_OK) {
            error = std::string("libmpg123 cannot give the output format: ") + mpg123_strerror(handle.get());
            return nullptr;
        }
    } else {
        const long* rates = nullptr;
        size_t count = 0;
        mpg123_rates(&rates, &count);
        for (size_t i = 0; i < count; ++i)
            mpg123_format(handle.get(), rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    }
    reader.Seek(static_cast<std::uint64_t>(audioStart));
    if (mpg123_replace_reader_handle(handle.get(), &ReadCallback, &SeekCallback, nullptr) != MPG123_OK ||
        mpg123_open_handle(handle.get(), this) != MPG123_OK) {
        error = std::string("libmpg123 cannot read the file: ") + mpg123_strerror(handle.get());
        return nullptr;
    }
    return handle;
}

bool Mp3Decoder::State::LengthUsable(const PcmFormat& output) {
    // A handle at the song's own rate takes the length without walking to it; what it
    // takes is what the song's handle would (an estimate from the file's size when it
    // finds no count, which a file always holds). It fails when the frame after an info
    // frame cannot be read, having taken the count all the same: then it is not known.
    std::string error;
    const auto probe = OpenHandle({}, true, error);
    if (!probe) return false;
    const std::int64_t frames = static_cast<std::int64_t>(mpg123_framelength(probe.get()));
    if (frames < 0) return false;
    if (frames == 0) return true;
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_getformat(probe.get(), &rate, &channels, &encoding) != MPG123_OK || rate <= 0) return false;
    // Layer III frames of MPEG 1 (32 kHz and up) hold 1152 samples, of MPEG 2 and 2.5 576.
    const std::int64_t perFrame = rate >= 32000 ? 1152 : 576;
    const long outRate = output.rate > 0 ? output.rate : rate;
    return frames <= (size - audioStart) / kShortestFrame + 1 && frames <= kMaxUsedFrames &&
           frames * perFrame * outRate / rate < kMaxUsedSamples;
}

std::string Mp3Decoder::State::StartDecoding(const PcmFormat& output) {
    lengthImpossible = !LengthUsable(output);
    std::string error;
    mh = OpenHandle(output, !lengthImpossible, error);
    if (!mh) return error;
    int code = MPG123_OK;

    // The first call reports the format, the next one decodes the first frame.
    for (int call = 0; call < 2; ++call) {
        off_t number = 0;
        unsigned char* audio = nullptr;
        size_t bytes = 0;
        code = mpg123_decode_frame(mh.get(), &number, &audio, &bytes);
        if (code == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0, encoding = 0;
            mpg123_getformat(mh.get(), &rate, &channels, &encoding);
            format = {rate, channels};
        } else if (code == MPG123_OK && format.rate > 0) {
            frame = audio;
            frameLeft = bytes;
            return {};
        } else {
            break;
        }
    }
    return std::string("the first frame does not decode: ") +
           (code == MPG123_DONE ? "the file ends" : mpg123_strerror(mh.get()));
}

Mp3Decoder::Mp3Decoder(std::unique_ptr<State> state) : state_(std::move(state)) {}
Mp3Decoder::~Mp3Decoder() = default;

std::unique_ptr<Mp3Decoder> Mp3Decoder::Open(std::unique_ptr<ByteSource> source, std::string& error,
                                              const PcmFormat& output) {
    if (!source) {
        error = "no bytes to read";
        return nullptr;
    }
    auto state = std::make_unique<State>(std::move(source));
    state->size = static_cast<std::int64_t>(std::min<std::uint64_t>(state->source->Size(), INT64_MAX));
    if (state->size == 0) {
        error = "the file is empty";
        return nullptr;
    }
    error = state->FindAudioStart();
    if (error.empty()) error = state->StartDecoding(output);
    if (!error.empty()) {
        // Nothing can be told of a file that could not be read.
        if (state->readFailed || state->reader.Failed()) error = "the file cannot be read";
        return nullptr;
    }
    return std::unique_ptr<Mp3Decoder>(new Mp3Decoder(std::move(state)));
}

Mp3Decoder::Result Mp3Decoder::Read(std::uint8_t* out, std::size_t size, std::size_t& done) {
    State& s = *state_;
    const std::size_t sampleFrame = static_cast<std::size_t>(s.format.channels) * 2;
    size -= size % sampleFrame;
    done = 0;
    for (;;) {
        const std::size_t n = std::min(s.frameLeft, size - done);
        if (n > 0) {
            std::memcpy(out + done, s.frame, n);
            s.frame += n;
            s.frameLeft -= n;
            done += n;
        }
        if (done == size) return Result::Full;
        if (s.ended) return Result::End;

        off_t number = 0;
        unsigned char* audio = nullptr;
        size_t bytes = 0;
        const int code = mpg123_decode_frame(s.mh.get(), &number, &audio, &bytes);
        if (code == MPG123_OK) {
            s.frame = audio;
            s.frameLeft = bytes;
        } else if (code == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0, encoding = 0;
            mpg123_getformat(s.mh.get(), &rate, &channels, &encoding);
            const PcmFormat format{rate, channels};
            if (format != s.format) {
                s.format = format;
                return Result::NewFormat;
            }
        } else {
            // The end, or a rest libmpg123 cannot make sense of: the song ends there.
            s.ended = true;
        }
    }
}

const PcmFormat& Mp3Decoder::Format() const { return state_->format; }

std::int64_t Mp3Decoder::Frames() const {
    const std::int64_t frames = static_cast<std::int64_t>(mpg123_framelength(state_->mh.get()));
    return frames > 0 ? frames : 0;
}

std::uint64_t Mp3Decoder::BytesRead() const { return state_->bytesChecked + state_->reader.BytesFetched(); }

}  // namespace media
