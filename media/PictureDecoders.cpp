// PictureDecoders: the header first (sizes checked against the memory limit before
// anything is decoded), then the decoder its format names, then the colour management.
// Only JPEG's is named here; the others are registered by AllPictureDecoders.cpp, so that
// a program that shows JPEG alone links none of them. A read of the source that fails is
// decided here, for every format alike.
#include "media/PictureDecoders.h"

#include <new>

#include "media/JpegDecoder.h"

namespace media {

namespace {

// ReadPictureHeader leaves a JPEG's sizes and frame at 0. The frame must be filled in as well, or
// ReadHeader would answer Damaged.
Failure JpegSize(ByteSource& source, PictureHeader& header) {
    const Failure failure = ReadJpegSize(source, header.width, header.height);
    header.frameLeft = header.frameTop = 0;
    header.frameWidth = header.width;
    header.frameHeight = header.height;
    return failure;
}

Failure JpegDecode(ByteSource& source, const PictureHeader&, const PixelTarget& target, DecodeControl& control) {
    return DecodeJpeg(source, target, control);
}

// The source as a decoder reads it, remembering whether a read failed. A read error says
// nothing of the file: whatever a decoder made of the bytes before it (rows of a picture
// seemingly cut short, damage), the picture cannot be read.
class WatchedSource final : public ByteSource {
public:
    explicit WatchedSource(ByteSource& source) : source_(source) {}
    std::uint64_t Size() const override { return source_.Size(); }
    bool ReadAt(std::uint64_t offset, void* buffer, std::size_t size, std::size_t& done) override {
        const bool read = source_.ReadAt(offset, buffer, size, done);
        failed_ = failed_ || !read;
        return read;
    }
    // The failure a decode or header read ends with.
    Failure Outcome(Failure failure) const { return failed_ ? Failure::CannotRead : failure; }

private:
    ByteSource& source_;
    bool failed_ = false;
};

}  // namespace

PictureDecoder JpegPictureDecoder() { return {JpegSize, JpegDecode, true}; }

PictureDecoders PictureDecoders::JpegOnly() {
    PictureDecoders decoders{NoFormats{}};
    decoders.Register(PictureFormat::Jpeg, JpegPictureDecoder());
    return decoders;
}

// The enum value is the index, unchecked, so a format placed after WebP needs a larger kFormats.
void PictureDecoders::Register(PictureFormat format, PictureDecoder decoder) {
    decoders_[static_cast<std::size_t>(format)] = decoder;
}

Failure PictureDecoders::ReadHeader(ByteSource& source, PictureHeader& header, const DecodeControl* control) const {
    WatchedSource watched(source);
    return watched.Outcome(Header(watched, header, control));
}

Failure PictureDecoders::Header(ByteSource& source, PictureHeader& header, const DecodeControl* control) const {
    if (const Failure f = ReadPictureHeader(source, header, control); f != Failure::None) return f;
    const PictureDecoder& decoder = decoders_[static_cast<std::size_t>(header.format)];
    if (!decoder.decode) return Failure::NotAPicture;
    if (decoder.readSize) {
        if (const Failure f = decoder.readSize(source, header); f != Failure::None) return f;
    }
    if (header.width <= 0 || header.height <= 0 || header.frameWidth <= 0 || header.frameHeight <= 0)
        return Failure::Damaged;
    // A GIF's first image may claim more than its logical screen.
    if (!decoder.ownLimits &&
        (!DecodeSizeAllowed(header.width, header.height) || !DecodeSizeAllowed(header.frameWidth, header.frameHeight)))
        return Failure::TooLarge;
    return Failure::None;
}

Failure PictureDecoders::ReadSize(ByteSource& source, int& width, int& height, const DecodeControl* control) const {
    PictureHeader header;
    if (const Failure f = ReadHeader(source, header, control); f != Failure::None) return f;
    width = header.width;
    height = header.height;
    return Failure::None;
}

Failure PictureDecoders::Decode(ByteSource& source, const PixelTarget& target, DecodeControl& control) const {
    if (!target.pixels || !DecodeSizeAllowed(target.width, target.height)) return Failure::TooLarge;
    WatchedSource watched(source);
    PictureHeader header;
    if (const Failure f = Header(watched, header, &control); f != Failure::None) return watched.Outcome(f);
    try {
        const Failure failure =
            watched.Outcome(decoders_[static_cast<std::size_t>(header.format)].decode(watched, header, target, control));
        if (failure != Failure::None || !control.colourManagement) return failure;
        // The drawn pixels alone, once scaled.
        return control.colourManagement->Manage(control.colours, target, control);
    } catch (const std::bad_alloc&) {
        return watched.Outcome(Failure::TooLarge);
    }
}

}  // namespace media
