// Where the scans of a multi-scan JPEG lie and what each codes, found by walking the
// file's markers without decoding anything: the JPEG decoder decodes such a file a row
// of blocks at a time, every scan in its turn, and needs to know where each one starts.
#pragma once

#include <cstdint>
#include <vector>

#include "media/ByteSource.h"
#include "media/Picture.h"

namespace media {

struct JpegScan {
    std::uint64_t start = 0;      // its start-of-scan marker
    std::uint64_t dataEnd = 0;    // the marker after its coded data, or the end of the file
    int components = 0;
    int componentIds[4] = {};     // as the frame header names them
    int ss = 0, se = 0, ah = 0, al = 0;  // spectral band and bit positions
};

// Walks from the start-of-scan marker at firstScan to the end of the image, listing
// every scan. A scan's coded data ends at the first marker other than a restart marker,
// as libjpeg reads it. Damaged where libjpeg would stop the decode: a scan header it
// refuses, or a marker it does not take between scans; TooMuchWork past maxScans scans,
// or past kJpegMaxMarkersBetweenScans markers between them; Cancelled when control's flag
// is set (seen every few hundred markers); CannotRead when the source fails. A file cut
// short ends its last scan there.
Failure FindJpegScans(ByteSource& source, std::uint64_t firstScan, int maxScans, std::vector<JpegScan>& scans,
                      const DecodeControl* control = nullptr);

// The most markers other than scan headers the walk passes between the scans of one file
// (a progressive photo has a few dozen: its tables); a file of more is too much work.
constexpr int kJpegMaxMarkersBetweenScans = 4096;

}  // namespace media
