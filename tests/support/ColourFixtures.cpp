/*
 * Builds ICC profiles in memory with Little CMS and splices them into JPEG, PNG and WebP files
 * held as byte strings. MakeProfile gives a profile's bytes, which WithJpegProfile and
 * WithWebPProfile wrap and insert in one call; for PNG, IccpData compresses them, PngChunk frames
 * the result and WithPngChunks puts it in place. The insertion points are fixed offsets, so the
 * files passed in must start with their usual headers. No state is kept between calls.
 */
#include "tests/support/ColourFixtures.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <lcms2.h>
#include <zlib.h>

namespace testsupport {

namespace {

// Most significant byte first, as PNG stores lengths and checksums; the WebP container uses the
// little-endian pair below.
std::string Be32(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}
// Drops the top byte, so v must stay below 2^24: 299 (0x12B) gives 2B 01 00.
std::string Le24(std::uint32_t v) { return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16)}; }
std::string Le32(std::uint32_t v) { return Le24(v) + static_cast<char>(v >> 24); }

// Takes over the profile and closes it whether or not saving works; a null profile or a failed
// save gives an empty string.
std::string Saved(cmsHPROFILE profile) {
    std::string bytes;
    cmsUInt32Number size = 0;
    // With no buffer, this call only reports the size needed; the second one writes the bytes.
    if (profile && cmsSaveProfileToMem(profile, nullptr, &size) && size > 0) {
        bytes.resize(size);
        if (!cmsSaveProfileToMem(profile, bytes.data(), &size)) bytes.clear();
    }
    if (profile) cmsCloseProfile(profile);
    return bytes;
}

// Takes over the curve. The profile keeps its own copy, and the three channels share one pointer,
// so it is freed exactly once.
cmsHPROFILE Rgb(const cmsCIExyY& white, const cmsCIExyYTRIPLE& primaries, cmsToneCurve* curve) {
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(curve);
    return profile;
}

// Samples an sRGB to Lab transform (the cargo) into a table.
cmsInt32Number SampleSrgbToLab(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
    // Called once for each node of the table, hence one pixel; the transform's 16-bit formats must
    // match these arrays. Returning TRUE lets the sampling go on.
    cmsDoTransform(cargo, in, out, 1);
    return TRUE;
}

}  // namespace

std::string MakeProfile(TestProfile which) {
    const cmsCIExyY d65 = {0.3127, 0.3290, 1}, d50 = {0.3457, 0.3585, 1};
    // Parameters of curve type 4: (a * x + b) ^ 2.4 from x = 0.04045 up, x / 12.92 below. Both
    // pieces give about 0.0031 at the joint.
    const cmsFloat64Number srgbCurve[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    switch (which) {
    case TestProfile::Srgb: return Saved(cmsCreate_sRGBProfile());
    case TestProfile::DisplayP3:
        return Saved(Rgb(d65, {{0.680, 0.320, 1}, {0.265, 0.690, 1}, {0.150, 0.060, 1}},
                         cmsBuildParametricToneCurve(nullptr, 4, srgbCurve)));
    case TestProfile::AdobeRgbLike:
        return Saved(Rgb(d65, {{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}}, cmsBuildGamma(nullptr, 563.0 / 256)));
    case TestProfile::ProPhotoLike:
        return Saved(Rgb(d50, {{0.7347, 0.2653, 1}, {0.1596, 0.8404, 1}, {0.0366, 0.0001, 1}}, cmsBuildGamma(nullptr, 1.8)));
    case TestProfile::Grey: {
        cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
        cmsHPROFILE profile = cmsCreateGrayProfile(cmsD50_xyY(), curve);
        cmsFreeToneCurve(curve);
        return Saved(profile);
    }
    case TestProfile::Lab: return Saved(cmsCreateLab4Profile(nullptr));
    case TestProfile::Cmyk: {
        cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
        cmsSetProfileVersion(profile, 2.1);
        cmsSetDeviceClass(profile, cmsSigOutputClass);
        cmsSetColorSpace(profile, cmsSigCmykData);
        cmsSetPCS(profile, cmsSigLabData);
        // Identity curves, table, identity curves: the order the lookup tag can store. Two grid
        // points on four inks make 16 nodes, which are not sampled here, unlike those of TableRgb.
        cmsPipeline* toLab = cmsPipelineAlloc(nullptr, 4, 3);
        cmsPipelineInsertStage(toLab, cmsAT_END, cmsStageAllocToneCurves(nullptr, 4, nullptr));
        cmsPipelineInsertStage(toLab, cmsAT_END, cmsStageAllocCLut16bit(nullptr, 2, 4, 3, nullptr));
        cmsPipelineInsertStage(toLab, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
        cmsWriteTag(profile, cmsSigAToB0Tag, toLab);
        cmsPipelineFree(toLab);
        return Saved(profile);
    }
    case TestProfile::TableRgb: {
        cmsHPROFILE srgb = cmsCreate_sRGBProfile(), lab = cmsCreateLab4Profile(nullptr);
        // TYPE_Lab_16 is the version 4 encoding of Lab, in keeping with the profile version set
        // below.
        cmsHTRANSFORM toLab = cmsCreateTransform(srgb, TYPE_RGB_16, lab, TYPE_Lab_16, INTENT_PERCEPTUAL, 0);
        cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
        cmsSetProfileVersion(profile, 4.3);
        cmsSetDeviceClass(profile, cmsSigDisplayClass);
        cmsSetColorSpace(profile, cmsSigRgbData);
        cmsSetPCS(profile, cmsSigLabData);
        cmsPipeline* table = cmsPipelineAlloc(nullptr, 3, 3);
        cmsStage* clut = cmsStageAllocCLut16bit(nullptr, 17, 3, 3, nullptr);
        // Fills 17 * 17 * 17 = 4913 nodes, so toLab must live until this returns. The pipeline
        // then owns the stage, and cmsPipelineFree releases both.
        cmsStageSampleCLut16bit(clut, SampleSrgbToLab, toLab, 0);
        cmsPipelineInsertStage(table, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
        cmsPipelineInsertStage(table, cmsAT_END, clut);
        cmsPipelineInsertStage(table, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
        cmsWriteTag(profile, cmsSigAToB0Tag, table);
        cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ());
        cmsPipelineFree(table);
        cmsDeleteTransform(toLab);
        cmsCloseProfile(srgb);
        cmsCloseProfile(lab);
        return Saved(profile);
    }
    case TestProfile::DeviceLink: {
        cmsToneCurve* curve = cmsBuildGamma(nullptr, 1.5);
        cmsToneCurve* curves[3] = {curve, curve, curve};
        cmsHPROFILE profile = cmsCreateLinearizationDeviceLink(cmsSigRgbData, curves);
        cmsFreeToneCurve(curve);
        return Saved(profile);
    }
    }
    return {};
}

// The length counts its own 2 bytes and the 14 of name, number and count, but not the marker: 100
// bytes give 116, stored as 00 74. It has 16 bits, so bytes may hold at most 65519. Numbers start
// at 1.
std::string JpegIccSegment(int number, int count, const std::string& bytes) {
    const std::size_t length = 2 + 14 + bytes.size();
    std::string segment = {'\xFF', '\xE2', static_cast<char>(length >> 8), static_cast<char>(length)};
    segment += std::string("ICC_PROFILE\0", 12);
    segment += static_cast<char>(number);
    segment += static_cast<char>(count);
    return segment + bytes;
}

// The first two bytes are the start-of-image marker, which has to stay in front.
std::string WithJpegSegments(const std::string& jpeg, const std::string& segments) {
    return jpeg.substr(0, 2) + segments + jpeg.substr(2);
}

// Order holds zero-based part indexes, each below the number of parts, and may shuffle, repeat or
// omit them; empty means natural order. A 250-byte profile with partBytes 100 makes parts of 100,
// 100 and 50, and order {2, 0, 1} writes them as 3, 1 and 2 of 3. PartBytes must be above zero for
// the loop to advance.
std::string WithJpegProfile(const std::string& jpeg, const std::string& profile, std::size_t partBytes,
                            const std::vector<int>& order) {
    std::vector<std::string> parts;
    for (std::size_t at = 0; at < profile.size(); at += partBytes) parts.push_back(profile.substr(at, partBytes));
    const int count = static_cast<int>(parts.size());
    std::vector<int> indexes = order;
    if (indexes.empty())
        for (int i = 0; i < count; ++i) indexes.push_back(i);
    std::string segments;
    for (int i : indexes) segments += JpegIccSegment(i + 1, count, parts[static_cast<std::size_t>(i)]);
    return WithJpegSegments(jpeg, segments);
}

std::string PngChunk(const char* type, const std::string& data, bool wrongChecksum) {
    const std::string body = std::string(type, 4) + data;
    // The checksum covers type and data but not the length; flipping one bit of it guarantees a
    // mismatch.
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
    if (wrongChecksum) crc ^= 1;
    return Be32(static_cast<std::uint32_t>(data.size())) + body + Be32(static_cast<std::uint32_t>(crc));
}

std::string IccpData(const std::string& profile) {
    // Room for the worst case; compress2 replaces size with the length really used, to which the
    // string is then cut.
    uLongf size = compressBound(static_cast<uLong>(profile.size()));
    std::string deflated(size, '\0');
    compress2(reinterpret_cast<Bytef*>(deflated.data()), &size, reinterpret_cast<const Bytef*>(profile.data()),
              static_cast<uLong>(profile.size()), 9);
    deflated.resize(size);
    // The explicit 13 keeps both zero bytes: the end of the name and compression method 0,
    // deflate.
    return std::string("ICC profile\0\0", 13) + deflated;
}

std::string WithPngChunks(const std::string& png, const std::string& chunks) {
    // Signature, IHDR's length and type, its data and its checksum: 33 bytes. A profile chunk must
    // come after IHDR and before the image data.
    const std::size_t afterIhdr = 8 + 8 + 13 + 4;
    return png.substr(0, afterIhdr) + chunks + png.substr(afterIhdr);
}

// Expects a file without a VP8X chunk of its own, since one is put in front of its chunks. With
// flagOnly the header announces a profile that does not follow.
std::string WithWebPProfile(const std::string& webp, int width, int height, const std::string& profile, bool flagOnly) {
    std::string vp8x = std::string(1, '\x20') + std::string(3, '\0') + Le24(static_cast<std::uint32_t>(width - 1)) +
                       Le24(static_cast<std::uint32_t>(height - 1));
    std::string body = "WEBP" + std::string("VP8X") + Le32(10) + vp8x;
    if (!flagOnly) {
        body += "ICCP" + Le32(static_cast<std::uint32_t>(profile.size())) + profile;
        // Chunks are padded to an even length, and the pad byte is not counted in the chunk's own
        // size.
        if (profile.size() & 1) body += '\0';
    }
    // Skips the old RIFF header of 12 bytes; the new size counts everything from "WEBP" on.
    body += webp.substr(12);
    return "RIFF" + Le32(static_cast<std::uint32_t>(body.size())) + body;
}

}  // namespace testsupport
