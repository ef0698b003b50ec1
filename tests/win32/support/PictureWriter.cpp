// Writes fixture pictures through WIC's encoders. Pixels are converted here (24-bit for
// JPEG and BMP, an exact palette for GIF) so the encoders get the format they take.
#include "support/PictureWriter.h"

#include <windows.h>
#include <wincodec.h>

#include <algorithm>
#include <cstdio>
#include <map>

#include "bench/ComScoped.h"
#include "win32/platform/Utf8.h"

namespace testsupport {

using bench::ComPtr;

namespace {

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

const GUID& ContainerOf(PictureType type) {
    switch (type) {
        case PictureType::Jpeg: return GUID_ContainerFormatJpeg;
        case PictureType::Gif: return GUID_ContainerFormatGif;
        case PictureType::Bmp: return GUID_ContainerFormatBmp;
        case PictureType::Png: break;
    }
    return GUID_ContainerFormatPng;
}

bool Encode(const std::string& path, PictureType type, int width, int height,
            const std::vector<std::uint32_t>& argb) {
    if (width <= 0 || height <= 0 || argb.size() != static_cast<std::size_t>(width) * height)
        return false;
    const std::size_t count = argb.size();

    // The frame's pixel data in the format its encoder takes.
    WICPixelFormatGUID format;
    UINT stride;
    std::vector<BYTE> data;
    std::vector<WICColor> palette;
    if (type == PictureType::Png) {
        format = GUID_WICPixelFormat32bppBGRA;
        stride = static_cast<UINT>(width) * 4;
        data.resize(count * 4);
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint32_t p = argb[i];
            data[4 * i] = static_cast<BYTE>(p);
            data[4 * i + 1] = static_cast<BYTE>(p >> 8);
            data[4 * i + 2] = static_cast<BYTE>(p >> 16);
            data[4 * i + 3] = static_cast<BYTE>(p >> 24);
        }
    } else if (type == PictureType::Gif) {
        format = GUID_WICPixelFormat8bppIndexed;
        stride = static_cast<UINT>(width);
        data.resize(count);
        std::map<std::uint32_t, BYTE> index;
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint32_t colour = argb[i] | 0xFF000000u;
            auto it = index.find(colour);
            if (it == index.end()) {
                if (palette.size() == 256) return false;
                it = index.emplace(colour, static_cast<BYTE>(palette.size())).first;
                palette.push_back(colour);
            }
            data[i] = it->second;
        }
        while (palette.size() < 2) palette.push_back(0xFF000000u);
    } else {
        format = GUID_WICPixelFormat24bppBGR;
        stride = (static_cast<UINT>(width) * 3 + 3) & ~3u;
        data.resize(static_cast<std::size_t>(stride) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const std::uint32_t p = argb[static_cast<std::size_t>(y) * width + x];
                BYTE* d = data.data() + static_cast<std::size_t>(y) * stride + 3 * x;
                d[0] = static_cast<BYTE>(p);
                d[1] = static_cast<BYTE>(p >> 8);
                d[2] = static_cast<BYTE>(p >> 16);
            }
    }

    bench::ComApartment apartment;
    ComPtr<IWICImagingFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory, factory.PutVoid())))
        return false;
    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapEncoder> encoder;
    ComPtr<IWICBitmapFrameEncode> frame;
    ComPtr<IPropertyBag2> options;
    if (FAILED(factory->CreateStream(stream.Put())) ||
        FAILED(stream->InitializeFromFilename(win32::Widen(path).c_str(), GENERIC_WRITE)) ||
        FAILED(factory->CreateEncoder(ContainerOf(type), nullptr, encoder.Put())) ||
        FAILED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache)) ||
        FAILED(encoder->CreateNewFrame(frame.Put(), options.Put())))
        return false;
    if (type == PictureType::Jpeg) {
        // High quality keeps solid colours within a step or two of what was asked.
        PROPBAG2 option{};
        option.pstrName = const_cast<LPOLESTR>(L"ImageQuality");
        VARIANT value;
        VariantInit(&value);
        value.vt = VT_R4;
        value.fltVal = 0.95f;
        options->Write(1, &option, &value);
    }
    WICPixelFormatGUID chosen = format;
    if (FAILED(frame->Initialize(options.Get())) ||
        FAILED(frame->SetSize(static_cast<UINT>(width), static_cast<UINT>(height))) ||
        FAILED(frame->SetPixelFormat(&chosen)) || chosen != format)
        return false;
    if (!palette.empty()) {
        ComPtr<IWICPalette> wicPalette;
        if (FAILED(factory->CreatePalette(wicPalette.Put())) ||
            FAILED(wicPalette->InitializeCustom(palette.data(), static_cast<UINT>(palette.size()))) ||
            FAILED(frame->SetPalette(wicPalette.Get())))
            return false;
    }
    return SUCCEEDED(frame->WritePixels(static_cast<UINT>(height), stride,
                                        static_cast<UINT>(data.size()), data.data())) &&
           SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
}

}  // namespace

bool TypeFromExtension(const std::string& path, PictureType& type) {
    const std::string p = Lower(path);
    if (EndsWith(p, ".jpg") || EndsWith(p, ".jpeg")) type = PictureType::Jpeg;
    else if (EndsWith(p, ".gif")) type = PictureType::Gif;
    else if (EndsWith(p, ".bmp")) type = PictureType::Bmp;
    else if (EndsWith(p, ".png")) type = PictureType::Png;
    else return false;
    return true;
}

bool WritePixels(const std::string& path, PictureType type, int width, int height,
                 const std::vector<std::uint32_t>& argb) {
    return Encode(path, type, width, height, argb);
}

bool WriteSolid(const std::string& path, PictureType type, int width, int height, std::uint32_t rgb) {
    if (width <= 0 || height <= 0) return false;
    return Encode(path, type, width, height,
                  std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, rgb | 0xFF000000u));
}

bool WriteSolid(const std::string& path, int width, int height, std::uint32_t rgb) {
    PictureType type;
    return TypeFromExtension(path, type) && WriteSolid(path, type, width, height, rgb);
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
    std::FILE* f = _wfopen(win32::Widen(path).c_str(), L"wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

std::string ReadBytes(const std::string& path) {
    std::string bytes;
    std::FILE* f = _wfopen(win32::Widen(path).c_str(), L"rb");
    if (!f) return bytes;
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    std::fclose(f);
    return bytes;
}

bool WriteCorrupt(const std::string& path, PictureType type, int width, int height,
                  std::size_t headerBytes) {
    if (!WritePixels(path, type, width, height,
                     Quadrants(width, height, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF)))
        return false;
    if (headerBytes == 0) {
        switch (type) {
            case PictureType::Jpeg: headerBytes = 20; break;
            case PictureType::Png: headerBytes = 33; break;
            case PictureType::Gif: headerBytes = 13; break;
            case PictureType::Bmp: headerBytes = 26; break;
        }
    }
    std::string bytes = ReadBytes(path);
    if (bytes.size() <= headerBytes) return false;
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(headerBytes), bytes.end(), '\xA5');
    return WriteBytes(path, bytes);
}

bool WriteTruncated(const std::string& path, PictureType type, int width, int height,
                    std::uint32_t rgb, std::size_t keepBytes) {
    if (!WriteSolid(path, type, width, height, rgb)) return false;
    std::string bytes = ReadBytes(path);
    if (bytes.size() <= keepBytes) return false;
    bytes.resize(keepBytes);
    return WriteBytes(path, bytes);
}

bool WriteClaimedSize(const std::string& path, PictureType type, int claimedWidth,
                      int claimedHeight) {
    if (!WriteSolid(path, type, 16, 16, 0x808080)) return false;
    std::string bytes = ReadBytes(path);
    return ClaimSize(bytes, type, claimedWidth, claimedHeight) && WriteBytes(path, bytes);
}

}  // namespace testsupport
