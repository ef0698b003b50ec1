// WIC decoding of BMP and PNG. The decoder is the one for the type the file's
// signature named, never one WIC guesses. Pixels come out premultiplied (32bppPBGRA),
// which is the colour over black already, and are fetched in strips of rows straight
// into the box scaler.
#include "win32/platform/WicDecoder.h"

#include <windows.h>
#include <wincodec.h>

#include <algorithm>
#include <new>
#include <vector>

#include "media/BoxScaler.h"
#include "win32/platform/Scoped.h"
#include "win32/platform/Utf8.h"

namespace win32 {

namespace {

const GUID* ContainerOf(PictureFormat format) {
    switch (format) {
        case PictureFormat::Png: return &GUID_ContainerFormatPng;
        case PictureFormat::Bmp: return &GUID_ContainerFormatBmp;
        default: return nullptr;
    }
}

bool Decode(const std::string& path, const PictureHeader& header, const PixelTarget& target,
            DecodeControl& control) {
    const GUID* container = ContainerOf(header.format);
    if (!container) return false;

    // The caller's thread normally has COM already; this only balances its own call.
    ComApartment apartment;
    ComPtr<IWICImagingFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory, factory.PutVoid())))
        return false;
    ComPtr<IWICStream> stream;
    if (FAILED(factory->CreateStream(stream.Put())) ||
        FAILED(stream->InitializeFromFilename(Widen(path).c_str(), GENERIC_READ)))
        return false;
    ComPtr<IWICBitmapDecoder> decoder;
    if (FAILED(factory->CreateDecoder(*container, nullptr, decoder.Put())) ||
        FAILED(decoder->Initialize(stream.Get(), WICDecodeMetadataCacheOnDemand)))
        return false;
    ComPtr<IWICBitmapFrameDecode> frame;
    if (FAILED(decoder->GetFrame(0, frame.Put()))) return false;
    UINT frameWidth = 0, frameHeight = 0;
    if (FAILED(frame->GetSize(&frameWidth, &frameHeight))) return false;
    ComPtr<IWICFormatConverter> converter;
    if (FAILED(factory->CreateFormatConverter(converter.Put())) ||
        FAILED(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppPBGRA,
                                     WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom)))
        return false;

    // The header's size is what the caller fitted and checked against the limit.
    if (static_cast<int>(frameWidth) != header.width || static_cast<int>(frameHeight) != header.height) return false;
    const int width = header.width, height = header.height;

    BoxScaler scaler(width, height, target.pixels, target.width, target.height);
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    const int stripRows = static_cast<int>(std::clamp<std::size_t>((4u << 20) / stride, 1, 256));
    std::vector<std::uint8_t> strip;
    for (int y = 0; y < height; y += stripRows) {
        if (control.Cancelled()) return false;
        const int rows = std::min(stripRows, height - y);
        strip.resize(stride * static_cast<std::size_t>(rows));
        const WICRect rect{0, y, width, rows};
        if (FAILED(converter->CopyPixels(&rect, static_cast<UINT>(stride), static_cast<UINT>(strip.size()),
                                         strip.data())))
            return false;
        for (int i = 0; i < rows; ++i) scaler.PushRow(strip.data() + stride * static_cast<std::size_t>(i));
        control.counters.rowsDecoded += rows;
    }
    control.counters.workingBytes = strip.size() + scaler.WorkingBytes();
    return scaler.Finished();
}

}  // namespace

bool DecodeWithWic(const std::string& path, const PictureHeader& header, const PixelTarget& target,
                   DecodeControl& control) {
    try {
        return Decode(path, header, target, control);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace win32
