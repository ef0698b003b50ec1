// The walk over a multi-scan JPEG's markers: scan headers read, coded data and the
// segments between scans passed over by their lengths, nothing decoded.
#include "media/JpegScans.h"

#include <cstring>

namespace media {

namespace {

class Walker {
public:
    explicit Walker(ByteSource& source) : reader_(source) {}

    bool Failed() const { return reader_.Failed(); }
    std::uint64_t Position() const { return reader_.Position(); }
    void Seek(std::uint64_t at) { reader_.Seek(at); }

    // The next byte; false at the end of the file.
    bool Byte(int& b) {
        const std::uint8_t* bytes = nullptr;
        if (reader_.Peek(bytes) == 0) return false;
        b = bytes[0];
        reader_.Consume(1);
        return true;
    }
    bool Word(int& w) {
        int high = 0, low = 0;
        if (!Byte(high) || !Byte(low)) return false;
        w = (high << 8) | low;
        return true;
    }

    // Passes over coded data to the marker that ends it and gives that marker's offset,
    // the reader left there; the end of the file when no marker comes. 0xFF 0x00 is a
    // coded 0xFF, a restart marker belongs to the data, and 0xFF bytes before a marker
    // fill.
    std::uint64_t SkipData() {
        for (;;) {
            const std::uint8_t* bytes = nullptr;
            const std::size_t n = reader_.Peek(bytes);
            if (n == 0) return reader_.Position();
            const void* ff = std::memchr(bytes, 0xFF, n);
            if (!ff) {
                reader_.Consume(n);
                continue;
            }
            reader_.Consume(static_cast<std::size_t>(static_cast<const std::uint8_t*>(ff) - bytes));
            const std::uint64_t at = reader_.Position();
            reader_.Consume(1);
            int c = 0xFF;
            while (c == 0xFF)
                if (!Byte(c)) return at;
            if (c == 0x00 || (c >= 0xD0 && c <= 0xD7)) continue;
            reader_.Seek(at);
            return at;
        }
    }

    // The next marker's code, as libjpeg finds it between segments (bytes other than
    // 0xFF and coded 0xFF 0x00 pairs passed over); at its last 0xFF sets at. False at
    // the end of the file.
    bool Marker(int& code, std::uint64_t& at) {
        for (;;) {
            int c = 0;
            do {
                if (!Byte(c)) return false;
            } while (c != 0xFF);
            do {
                at = reader_.Position() - 1;
                if (!Byte(c)) return false;
            } while (c == 0xFF);
            if (c != 0x00) {
                code = c;
                return true;
            }
        }
    }

private:
    ByteReader reader_;
};

// A segment libjpeg reads between scans by its length (tables, restart interval,
// application data, comments).
bool HasLength(int code) {
    return code == 0xC4 || code == 0xCC || code == 0xDB || code == 0xDC || code == 0xDD || code == 0xFE ||
           (code >= 0xE0 && code <= 0xEF);
}

// Reads the scan header whose marker is at `at` (the reader just past its code). False
// when the file ends inside it; Damaged when libjpeg would refuse it.
bool ReadScanHeader(Walker& w, std::uint64_t at, JpegScan& scan, Failure& failure) {
    int length = 0, count = 0;
    if (!w.Word(length) || !w.Byte(count)) return false;
    if (count < 1 || count > 4 || length != 6 + 2 * count) {
        failure = Failure::Damaged;
        return false;
    }
    scan.start = at;
    scan.components = count;
    for (int i = 0; i < count; ++i) {
        int tables = 0;
        if (!w.Byte(scan.componentIds[i]) || !w.Byte(tables)) return false;
    }
    int approximation = 0;
    if (!w.Byte(scan.ss) || !w.Byte(scan.se) || !w.Byte(approximation)) return false;
    scan.ah = approximation >> 4;
    scan.al = approximation & 15;
    return true;
}

}  // namespace

Failure FindJpegScans(ByteSource& source, std::uint64_t firstScan, int maxScans, std::vector<JpegScan>& scans,
                      const DecodeControl* control) {
    scans.clear();
    int markers = 0;  // between scans
    Walker w(source);
    w.Seek(firstScan);
    int code = 0;
    std::uint64_t at = 0;
    if (!w.Marker(code, at) || code != 0xDA || at != firstScan) return w.Failed() ? Failure::CannotRead : Failure::Damaged;
    for (;;) {
        // A scan header, then its coded data.
        JpegScan scan;
        Failure failure = Failure::None;
        if (!ReadScanHeader(w, at, scan, failure)) return w.Failed() ? Failure::CannotRead : failure;
        if (static_cast<int>(scans.size()) >= maxScans) return Failure::TooMuchWork;
        scan.dataEnd = w.SkipData();
        scans.push_back(scan);
        // The segments up to the next scan header or the end of the image.
        for (;;) {
            if (!w.Marker(code, at)) return w.Failed() ? Failure::CannotRead : Failure::None;
            if (code == 0xDA) break;
            if (code == 0xD9) return Failure::None;
            if (++markers > kJpegMaxMarkersBetweenScans) return Failure::TooMuchWork;
            if (markers % 256 == 0 && control && control->Cancelled()) return Failure::Cancelled;
            if ((code >= 0xD0 && code <= 0xD7) || code == 0x01) continue;  // markers without parameters
            if (!HasLength(code)) return Failure::Damaged;  // a second frame or image, or one libjpeg does not know
            int length = 0;
            if (!w.Word(length)) return w.Failed() ? Failure::CannotRead : Failure::None;
            if (length > 2) w.Seek(w.Position() + static_cast<std::uint64_t>(length - 2));
        }
    }
}

}  // namespace media
