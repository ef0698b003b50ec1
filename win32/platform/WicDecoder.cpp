// WIC decoding of PNG. The decoder is the one for the type the file's
// signature named, never one WIC guesses, and it reads the bytes through a stream over
// the byte source. Pixels come out premultiplied (32bppPBGRA), which is the colour over
// black already, and are fetched in strips of rows straight into the box scaler.
#include "win32/platform/WicDecoder.h"

#include <windows.h>
#include <wincodec.h>

#include <algorithm>
#include <new>
#include <vector>

#include "media/BoxScaler.h"
#include "win32/platform/Scoped.h"

namespace win32 {

using media::Failure;
using media::PictureFormat;

namespace {

// A read-only COM stream over a byte source, which outlives it: WIC holds the stream
// only while one decode runs.
class SourceStream final : public IStream {
public:
    explicit SourceStream(media::ByteSource& source) : source_(source) {}

    // Answers for IStream and the two interfaces it derives from. Any other request gets a null
    // pointer, as COM requires of a failed query. The reference added on success is the caller's
    // to release.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_ISequentialStream || riid == IID_IStream) {
            *out = static_cast<IStream*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&refs_); }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is kept in a local because refs_ cannot be read for the return value once the
        // object is deleted.
        const LONG left = InterlockedDecrement(&refs_);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

    // Reads on from position_. Reaching the end is no failure: with 10 of 100 wanted bytes left,
    // the caller gets a count of 10 and S_FALSE. Only a ReadAt that returns false sets failed_,
    // and position_ then stays where it was.
    HRESULT STDMETHODCALLTYPE Read(void* buffer, ULONG size, ULONG* read) override {
        std::size_t done = 0;
        if (!source_.ReadAt(position_, buffer, size, done)) {
            failed_ = true;
            return STG_E_READFAULT;
        }
        position_ += done;
        if (read) *read = static_cast<ULONG>(done);
        return done == size ? S_OK : S_FALSE;
    }
    // The target is checked before position_ changes, so a refused seek leaves it alone. In a
    // source of 1000 bytes, -8 from STREAM_SEEK_END gives 992. A target before the start is
    // refused, one past the end is accepted.
    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* now) override {
        std::int64_t base = 0;
        if (origin == STREAM_SEEK_CUR) base = static_cast<std::int64_t>(position_);
        else if (origin == STREAM_SEEK_END) base = static_cast<std::int64_t>(source_.Size());
        else if (origin != STREAM_SEEK_SET) return STG_E_INVALIDFUNCTION;
        const std::int64_t to = base + move.QuadPart;
        if (to < 0) return STG_E_INVALIDFUNCTION;
        position_ = static_cast<std::uint64_t>(to);
        if (now) now->QuadPart = position_;
        return S_OK;
    }
    // The zeroed struct leaves pwcsName null whatever the flag asks for, so the caller has no name
    // to free.
    HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD) override {
        if (!stat) return STG_E_INVALIDPOINTER;
        *stat = STATSTG{};
        stat->type = STGTY_STREAM;
        stat->cbSize.QuadPart = source_.Size();
        stat->grfMode = STGM_READ;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG*) override { return STG_E_ACCESSDENIED; }
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return STG_E_ACCESSDENIED; }
    HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Revert() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Clone(IStream**) override { return E_NOTIMPL; }

    bool Failed() const { return failed_; }

private:
    // Private, so the stream can live only on the heap and end only through Release.
    ~SourceStream() = default;
    // Starts at one for the creator; Decode hands that reference to streamOwner without an AddRef.
    LONG refs_ = 1;
    media::ByteSource& source_;
    std::uint64_t position_ = 0;
    // Stays set once a read has failed, so Decode can still tell an unreadable source from bad
    // data when all it has from WIC is a failure code.
    bool failed_ = false;
};

const GUID* ContainerOf(PictureFormat format) {
    switch (format) {
        case PictureFormat::Png: return &GUID_ContainerFormatPng;
        default: return nullptr;
    }
}

Failure Decode(media::ByteSource& source, const media::PictureHeader& header, const media::PixelTarget& target,
               media::DecodeControl& control) {
    const GUID* container = ContainerOf(header.format);
    if (!container) return Failure::NotAPicture;

    // The decoding thread has COM already; this only balances its own call.
    ComApartment apartment;
    // Declared after apartment, like the COM pointers below, so that they are released before its
    // destructor runs.
    ComPtr<IWICImagingFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory, factory.PutVoid())))
        return Failure::CannotRead;
    // The raw pointer is kept beside the owner because Failed() is not part of IStream. It stays
    // valid for as long as streamOwner holds its reference.
    auto* stream = new SourceStream(source);
    ComPtr<IStream> streamOwner;
    *streamOwner.Put() = stream;
    // What WIC refuses is damaged, unless the bytes could not be read.
    auto refused = [stream] { return stream->Failed() ? Failure::CannotRead : Failure::Damaged; };
    ComPtr<IWICBitmapDecoder> decoder;
    if (FAILED(factory->CreateDecoder(*container, nullptr, decoder.Put())) ||
        FAILED(decoder->Initialize(streamOwner.Get(), WICDecodeMetadataCacheOnDemand)))
        return refused();
    ComPtr<IWICBitmapFrameDecode> frame;
    if (FAILED(decoder->GetFrame(0, frame.Put()))) return refused();
    UINT frameWidth = 0, frameHeight = 0;
    if (FAILED(frame->GetSize(&frameWidth, &frameHeight))) return refused();
    // Premultiplying scales each colour by its alpha: 200 at alpha 128 is stored as about 100,
    // which is what it would be over black.
    ComPtr<IWICFormatConverter> converter;
    if (FAILED(factory->CreateFormatConverter(converter.Put())) ||
        FAILED(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppPBGRA,
                                     WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom)))
        return refused();

    // The header's size is what the caller fitted and checked against the limit.
    if (static_cast<int>(frameWidth) != header.width || static_cast<int>(frameHeight) != header.height)
        return Failure::Damaged;
    const int width = header.width, height = header.height;

    media::BoxScaler scaler(width, height, target.pixels, target.width, target.height);
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    // About 4 MB per strip, but at least one row and at most 256. A width of 8000 has a stride of
    // 32000 and gets 131 rows, a width of 1920 reaches the cap, and a row longer than 4 MB still
    // gets a strip of its own.
    const int stripRows = static_cast<int>(std::clamp<std::size_t>((4u << 20) / stride, 1, 256));
    std::vector<std::uint8_t> strip;
    for (int y = 0; y < height; y += stripRows) {
        if (control.Cancelled()) return Failure::Cancelled;
        const int rows = std::min(stripRows, height - y);
        strip.resize(stride * static_cast<std::size_t>(rows));
        const WICRect rect{0, y, width, rows};
        // The converter pulls its rows through the frame and the decoder on demand, so a failed
        // read or damaged image data may first show up here, after every earlier step has
        // succeeded.
        if (FAILED(converter->CopyPixels(&rect, static_cast<UINT>(stride), static_cast<UINT>(strip.size()),
                                         strip.data())))
            return refused();
        for (int i = 0; i < rows; ++i) scaler.PushRow(strip.data() + stride * static_cast<std::size_t>(i));
        control.counters.rowsDecoded += rows;
    }
    control.counters.workingBytes = strip.size() + scaler.WorkingBytes();
    // Even when every strip was copied, a scaler that does not report itself finished makes the
    // result Damaged.
    return scaler.Finished() ? Failure::None : Failure::Damaged;
}

}  // namespace

void RegisterWicDecoders(media::PictureDecoders&) {}

}  // namespace win32
