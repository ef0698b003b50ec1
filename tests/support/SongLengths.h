// Songs whose encoder's info frame gives a frame count the MP3 decoder must use, or pass
// over, alike in the native build and the Windows one (whose libmpg123 has 32-bit long
// and off_t): shared by the native tests and those under Wine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>


namespace testsupport {

struct SongLength {
    const char* name;
    std::string song;
    std::uint64_t size;   // of the file, zeros after the song; 0 for the song's own
    bool atPlayerRate;    // decoded to 44100 Hz stereo, else in the song's own format
    std::uint32_t frames;  // what its info frame says; 0: as encoded
    bool used;            // that count is the song's length
};

// From a song of one second in MPEG 1 at 48 kHz and one of half a second in MPEG 2.5 at
// 8 kHz, mono, each with the info frame lame writes.
std::vector<SongLength> SongLengths(const std::string& mpeg1At48k, const std::string& mpeg25At8k);

// What the decoder does wrong with the case's song: opened as the case says (its file, in
// the player's format or its own), the length it uses should be the info frame's count
// exactly when the case says so (as encoded, about the 42 frames of a second at 48 kHz),
// and a song of its own size should play its second. Empty when it does all of it.
std::string LengthFault(const SongLength& c);

// The song with the frame count of its info frame (Xing or Info, in its first 64 bytes) set
// to frames; empty when it has none.
std::string WithFrameCount(std::string song, std::uint32_t frames);

}  // namespace testsupport
