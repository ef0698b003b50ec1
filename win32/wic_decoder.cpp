// WIC decoding of GIF, BMP and PNG. The decoder is the one for the type the file's
// signature named, never one WIC guesses. Pixels come out premultiplied (32bppPBGRA),
// which is the colour over black already, and are fetched in strips of rows straight
// into the box scaler.
#include "win32/wic_decoder.h"

#include <windows.h>
#include <wincodec.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "win32/box_scale.h"
#include "win32/scoped.h"
#include "win32/utf8.h"

namespace win32 {

namespace {

const GUID* ContainerOf(PictureFormat format) {
    switch (format) {
        case PictureFormat::Png: return &GUID_ContainerFormatPng;
        case PictureFormat::Gif: return &GUID_ContainerFormatGif;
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

    // The frame's part of the picture; anything outside it stays black.
    const int canvasWidth = header.width, canvasHeight = header.height;
    const int left = std::min(header.frameLeft, canvasWidth);
    const int top = std::min(header.frameTop, canvasHeight);
    const int right = static_cast<int>(std::min<std::int64_t>(canvasWidth, std::int64_t{left} + frameWidth));
    const int bottom = static_cast<int>(std::min<std::int64_t>(canvasHeight, std::int64_t{top} + frameHeight));
    const int visibleWidth = right - left;

    BoxScaler scaler(canvasWidth, canvasHeight, target.pixels, target.width, target.height);
    const std::size_t canvasStride = static_cast<std::size_t>(canvasWidth) * 4;
    std::vector<std::uint8_t> canvasRow(canvasStride, 0);
    const bool wholeRows = left == 0 && visibleWidth == canvasWidth;

    const std::size_t stripStride = static_cast<std::size_t>(std::max(visibleWidth, 0)) * 4;
    const int stripRows = stripStride == 0 ? 1
        : static_cast<int>(std::clamp<std::size_t>((4u << 20) / stripStride, 1, 256));
    std::vector<std::uint8_t> strip;
    int stripFirst = 0, stripCount = 0;

    for (int y = 0; y < canvasHeight; ++y) {
        if (y < top || y >= bottom || visibleWidth <= 0) {
            std::fill(canvasRow.begin(), canvasRow.end(), 0);
            scaler.PushRow(canvasRow.data());
            continue;
        }
        if (y >= stripFirst + stripCount) {
            if (control.Cancelled()) return false;
            stripFirst = y;
            stripCount = std::min(stripRows, bottom - y);
            strip.resize(stripStride * static_cast<std::size_t>(stripCount));
            const WICRect rect{0, y - top, visibleWidth, stripCount};
            if (FAILED(converter->CopyPixels(&rect, static_cast<UINT>(stripStride),
                                             static_cast<UINT>(strip.size()), strip.data())))
                return false;
        }
        const std::uint8_t* row = strip.data() + stripStride * static_cast<std::size_t>(y - stripFirst);
        if (wholeRows) {
            scaler.PushRow(row);
        } else {
            std::fill(canvasRow.begin(), canvasRow.end(), 0);
            std::memcpy(canvasRow.data() + static_cast<std::size_t>(left) * 4, row, stripStride);
            scaler.PushRow(canvasRow.data());
        }
        ++control.counters.rowsDecoded;
    }
    control.counters.workingBytes = canvasRow.size() + strip.size() + scaler.WorkingBytes();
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
