// JPEG decoding through libjpeg-turbo: the DCT scale it picks, what a cut file keeps, the
// limits on memory and on the work of progressive scans, the EXIF orientation, and CMYK
// and YCCK files.
#include "media/JpegDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "MediaTesting.h"
#include "media/JpegScans.h"
#include "media/PictureDecoders.h"
#include "media/PictureHeader.h"
#include "tests/support/JpegWriter.h"
#include "tests/support/PictureBytes.h"

namespace {

using media::Failure;
using mediatest::DecodeBytes;
using mediatest::DecodeFile;
using mediatest::Near;
using mediatest::ReadSize;

std::vector<std::uint32_t> Solid(int width, int height, std::uint32_t rgb) {
    return std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, rgb);
}

class JpegDecoderTest : public ::testing::Test {
protected:
    mediatest::TempDir dir_;
};

TEST(JpegScale, PicksTheSmallestScaleThatStillCoversTheTarget) {
    struct Case {
        int width, height, targetWidth, targetHeight, denominator;
    } cases[] = {
        {6000, 4000, 1920, 1080, 2},  // 1500 wide at a quarter is too narrow
        {6000, 4000, 1500, 1000, 4},
        {6000, 4000, 750, 500, 8},
        {6000, 4000, 751, 500, 4},
        {6000, 4000, 6000, 4000, 1},
        {6001, 4001, 751, 501, 8},    // sides round up: 751 x 501 at an eighth
        {100, 100, 200, 200, 1},      // larger than the picture
        {4000, 6000, 1080, 1920, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(media::JpegScaleDenominator(c.width, c.height, c.targetWidth, c.targetHeight), c.denominator)
            << c.width << "x" << c.height << " -> " << c.targetWidth << "x" << c.targetHeight;
    }
}

// A file cut short gives what was decoded before the cut (libjpeg fills the rest grey).
TEST_F(JpegDecoderTest, TruncatedFileGivesWhatDecoded) {
    const std::string full = testsupport::EncodeJpeg(256, 256, Solid(256, 256, 0x3060C0));
    const auto d = DecodeFile(dir_.Write("truncated.jpg", full.substr(0, full.size() / 2)), 128, 128);
    ASSERT_EQ(d.failure, Failure::None);
    ASSERT_EQ(d.pixels.size(), 128u * 128u);
    EXPECT_TRUE(Near(d.At(64, 2), 0x3060C0, 6));
}

// A baseline file holds a few rows at the scaled size only: one that claims 60000 x 60000
// and whose data ends after 16 x 16 pixels shows what it holds, the rest grey, without
// decoding the grey.
TEST_F(JpegDecoderTest, BaselineFilesOfAnySizeDecode) {
    std::string bytes = testsupport::EncodeJpeg(16, 16, Solid(16, 16, 0x3060C0));
    ASSERT_TRUE(testsupport::ClaimSize(bytes, testsupport::PictureType::Jpeg, 60000, 60000));
    int w = 0, h = 0;
    ASSERT_EQ(ReadSize(bytes, w, h), Failure::None);
    EXPECT_EQ(w, 60000);
    const auto d = DecodeBytes(bytes, 32, 32);
    ASSERT_EQ(d.failure, Failure::None);
    EXPECT_EQ(d.At(31, 31), 0x808080u);
    EXPECT_EQ(d.counters.rowsDecoded, 60000 / 8);  // at an eighth of its size
}

// Progressive JPEGs, written by hand: components at full resolution and DC scans only,
// each with every MCU's differences coded as 0, so the picture is plain grey. With no
// scan data at all libjpeg reads zeros as well.
std::string ProgressiveJpeg(int width, int height, int scans, bool scanData, int components = 3) {
    std::string j = "\xFF\xD8";
    j += std::string("\xFF\xDB\x00\x43\x00", 5) + std::string(64, '\x01');  // quantisation table 0
    const int frameLength = 8 + 3 * components;
    j += std::string("\xFF\xC2\x00", 3) + static_cast<char>(frameLength) + '\x08';  // progressive frame
    j += static_cast<char>(height >> 8);
    j += static_cast<char>(height & 0xFF);
    j += static_cast<char>(width >> 8);
    j += static_cast<char>(width & 0xFF);
    j += static_cast<char>(components);
    for (int c = 1; c <= components; ++c) j += std::string{static_cast<char>(c), '\x11', '\x00'};
    j += std::string("\xFF\xC4\x00\x14\x00\x01", 6) + std::string(16, '\0');  // DC table 0: one 1-bit code
    std::string scan = std::string("\xFF\xDA\x00", 3) + static_cast<char>(6 + 2 * components) +
                       static_cast<char>(components);
    for (int c = 1; c <= components; ++c) scan += std::string{static_cast<char>(c), '\x00'};
    scan += std::string("\x00\x00\x00", 3);  // DC only, no successive approximation
    const std::size_t mcus = static_cast<std::size_t>((width + 7) / 8) * ((height + 7) / 8);
    for (int i = 0; i < scans; ++i) {
        j += scan;
        if (scanData) j += std::string((mcus * components + 7) / 8, '\0');
    }
    return j + "\xFF\xD9";
}

// A file of several scans holds the coefficients of one row of blocks at a time,
// whatever its size: one that claims 60000 x 60000 and whose scans hold nothing decodes
// grey in a few MB, the rows after the data's end pushed without decoding them. Real
// encoders write a few dozen scans at most: more than 100 is too much work, known before
// any is decoded.
TEST_F(JpegDecoderTest, FilesOfSeveralScansOfAnySizeDecodeInLittleMemory) {
    struct Case {
        int size, scans;
        bool scanData;
        Failure decode;
    } cases[] = {
        {64, 1, true, Failure::None},
        {64, 100, true, Failure::None},
        {64, 101, true, Failure::TooMuchWork},
        {2048, 40, true, Failure::None},
        {8192, 1, false, Failure::None},   // all its coefficients: 8192 x 8192 x 3 x 2 bytes, 384 MB
        {60000, 1, false, Failure::None},  // 20 GB
    };
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.size) + " with " + std::to_string(c.scans) + " scans";
        const std::string bytes = ProgressiveJpeg(c.size, c.size, c.scans, c.scanData);
        int w = 0, h = 0;
        EXPECT_EQ(ReadSize(bytes, w, h), Failure::None) << name;
        const auto d = DecodeBytes(bytes, 32, 32);
        EXPECT_EQ(d.failure, c.decode) << name;
        EXPECT_LE(d.counters.scansRead, 100) << name;
        EXPECT_LE(d.counters.workingBytes, 4u << 20) << name;
        if (c.decode == Failure::TooMuchWork) {
            EXPECT_EQ(d.counters.blocksVisited, 0u) << name;
        } else {
            EXPECT_EQ(d.At(31, 31), 0x808080u) << name;
        }
        if (!c.scanData) {
            EXPECT_LE(d.counters.blocksVisited, 3u * 2 * (c.size / 8)) << name;  // two rows of blocks of each scan
        }
    }
}

// libjpeg's own decode at 1/denominator of the size, every coefficient of the picture
// held until the last scan is read: to 0x00RRGGBB pixels, the colours as the decoder sets
// libjpeg up for (chroma repeated, CMYK inks turned into RGB as the decoder does), with no
// smoothing of blocks whose coefficients a cut file lacks. Empty when libjpeg fails.
struct LibjpegErrors {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};
[[noreturn]] void LibjpegJump(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<LibjpegErrors*>(cinfo->err)->jump, 1); }

bool WholeDecodeRun(jpeg_decompress_struct& cinfo, LibjpegErrors& errors, const std::string& bytes, int denominator,
                    std::vector<std::uint8_t>& rows, int& width, int& height) {
    if (setjmp(errors.jump)) return false;
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;
    cinfo.do_fancy_upsampling = FALSE;
    cinfo.do_block_smoothing = FALSE;
    cinfo.scale_num = 1;
    cinfo.scale_denom = static_cast<unsigned>(denominator);
    jpeg_start_decompress(&cinfo);
    width = static_cast<int>(cinfo.output_width);
    height = static_cast<int>(cinfo.output_height);
    rows.resize(static_cast<std::size_t>(width) * height * 4);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = rows.data() + static_cast<std::size_t>(cinfo.output_scanline) * width * 4;
        jpeg_read_scanlines(&cinfo, &row, 1);
        if (cmyk) {
            for (int x = 0; x < width; ++x, row += 4) {
                const bool inverted = cinfo.saw_Adobe_marker != FALSE;
                int c = row[0], m = row[1], y = row[2], k = row[3];
                if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
                row[0] = static_cast<JSAMPLE>((y * k + 127) / 255);
                row[1] = static_cast<JSAMPLE>((m * k + 127) / 255);
                row[2] = static_cast<JSAMPLE>((c * k + 127) / 255);
            }
        }
    }
    return true;
}

std::vector<std::uint32_t> WholeDecode(const std::string& bytes, int denominator, int& width, int& height) {
    jpeg_decompress_struct cinfo;
    std::memset(&cinfo, 0, sizeof cinfo);
    LibjpegErrors errors;
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = LibjpegJump;
    errors.pub.output_message = [](j_common_ptr) {};
    std::vector<std::uint8_t> rows;
    const bool ok = WholeDecodeRun(cinfo, errors, bytes, denominator, rows, width, height);
    jpeg_destroy_decompress(&cinfo);
    std::vector<std::uint32_t> pixels;
    if (!ok) return pixels;
    for (std::size_t i = 0; i + 3 < rows.size(); i += 4)
        pixels.push_back((std::uint32_t{rows[i + 2]} << 16) | (std::uint32_t{rows[i + 1]} << 8) | rows[i]);
    return pixels;
}

// Fine texture, hard edges and colour everywhere, so that every coefficient of a block
// has something to hold.
std::vector<std::uint32_t> Textured(int width, int height) {
    std::vector<std::uint32_t> p(static_cast<std::size_t>(width) * height);
    std::uint32_t seed = 11;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const std::uint32_t r = ((x * 7 + y * 3) & 0xFF) ^ ((seed >> 24) & 0x3F);
            const std::uint32_t g = (x > width / 3 && y < height / 2) ? 0xE0 : (y * 255 / height);
            const std::uint32_t b = ((x / 5 + y / 3) & 1) ? 0x30 : 0xC8;
            p[static_cast<std::size_t>(y) * width + x] = (r << 16) | (g << 8) | b;
        }
    return p;
}

using Scans = std::vector<testsupport::JpegScanScript>;

// The scans of a file of components 0 to n - 1: each band first to bit al, then refined.
Scans SpectralAndSuccessive(int components) {
    Scans scans;
    scans.push_back({components, {0, 1, 2, 3}, 0, 0, 0, 1});  // DC of all, to bit 1
    // Bands that end and begin inside the first 2 x 2 coefficients (zig-zag 0, 1, 2, 4)
    // and the first 4 x 4 (up to 24), each to bit 2.
    for (int c = 0; c < components; ++c) {
        scans.push_back({1, {c}, 1, 2, 0, 2});
        scans.push_back({1, {c}, 3, 9, 0, 2});
        scans.push_back({1, {c}, 10, 35, 0, 2});
        scans.push_back({1, {c}, 36, 63, 0, 2});
    }
    scans.push_back({components, {0, 1, 2, 3}, 0, 0, 1, 0});  // DC refined
    for (int c = 0; c < components; ++c) {
        scans.push_back({1, {c}, 1, 63, 2, 1});  // AC refined, a bit a scan
        scans.push_back({1, {c}, 1, 63, 1, 0});
    }
    return scans;
}

// Each component's DC in a scan of its own, its AC in one band to full precision.
Scans DcApart(int components) {
    Scans scans;
    for (int c = 0; c < components; ++c) scans.push_back({1, {c}, 0, 0, 0, 0});
    for (int c = components - 1; c >= 0; --c) scans.push_back({1, {c}, 1, 63, 0, 0});
    return scans;
}

// A sequential file of one scan a component.
Scans ScanPerComponent(int components) {
    Scans scans;
    for (int c = 0; c < components; ++c) scans.push_back({1, {c}, 0, 63, 0, 0});
    return scans;
}

// A file of several scans, decoded a row of blocks at a time, gives at every scale the
// very pixels libjpeg gives holding all of its coefficients: the decoder's target is the
// scale's own size, which the box filter leaves as it is. Every kind of scan: DC first
// and refined, AC first and refined, bands across what each scale reads, successive
// approximation, components apart and together, arithmetic coding, restart markers,
// CMYK, a file cut short.
TEST(JpegScans, EveryScaleGivesLibjpegsOwnPixels) {
    const int w = 203, h = 141;  // blocks cut at the right and at the bottom
    struct Case {
        const char* name;
        std::string bytes;
    };
    auto rgb = [&](testsupport::JpegOptions o) { return testsupport::EncodeJpeg(w, h, Textured(w, h), o); };
    auto with = [](Scans scans, bool fullChroma = false) {
        testsupport::JpegOptions o;
        o.quality = 92;
        o.fullChroma = fullChroma;
        o.scans = std::move(scans);
        return o;
    };
    testsupport::JpegOptions progressive;
    progressive.progressive = true;
    progressive.quality = 92;
    testsupport::JpegOptions progressive444 = progressive, arithmetic = progressive, restart = progressive,
                             grey = progressive;
    progressive444.fullChroma = true;
    arithmetic.arithmetic = true;
    restart.restartRows = 2;
    grey.grey = true;
    std::vector<std::uint32_t> inks = Textured(w, h);
    for (std::uint32_t& v : inks) v = (v << 8) | ((v >> 8) & 0xFF);
    const std::string whole = rgb(progressive);
    const Case cases[] = {
        {"libjpeg's progression, 4:2:0", whole},
        {"libjpeg's progression, 4:4:4", rgb(progressive444)},
        {"greyscale", rgb(grey)},
        {"spectral selection and successive approximation, 4:2:0", rgb(with(SpectralAndSuccessive(3)))},
        {"spectral selection and successive approximation, 4:4:4", rgb(with(SpectralAndSuccessive(3), true))},
        {"DC scans apart", rgb(with(DcApart(3)))},
        {"a sequential scan a component", rgb(with(ScanPerComponent(3)))},
        {"arithmetic coding", rgb(arithmetic)},
        {"restart markers", rgb(restart)},
        {"progressive CMYK", testsupport::EncodeCmykJpeg(w, h, inks, false, true, progressive)},
        {"cut in its sixth scan", whole.substr(0, whole.size() * 3 / 5)},
        {"cut in its first scan", whole.substr(0, 700)},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.bytes.empty()) << c.name;
        for (int denominator : {1, 2, 4, 8}) {
            int sw = 0, sh = 0;
            const std::vector<std::uint32_t> expected = WholeDecode(c.bytes, denominator, sw, sh);
            ASSERT_FALSE(expected.empty()) << c.name << " 1/" << denominator;
            const auto d = DecodeBytes(c.bytes, sw, sh);
            ASSERT_EQ(d.failure, Failure::None) << c.name << " 1/" << denominator;
            EXPECT_TRUE(mediatest::Same(d, mediatest::Picture{sw, sh, expected})) << c.name << " 1/" << denominator;
        }
    }
}

// The walk over a file's markers finds every scan where libjpeg reads it: restart
// markers and coded 0xFF bytes inside a scan's data, and the tables between scans, do
// not end it; a file cut short ends in its last scan; a second frame between scans is
// damage, as libjpeg has it; more scans than allowed are too much work.
TEST(JpegScans, TheWalkFindsEveryScan) {
    testsupport::JpegOptions progressive;
    progressive.progressive = true;
    progressive.restartRows = 1;
    const std::string file = testsupport::EncodeJpeg(96, 64, Textured(96, 64), progressive);
    std::vector<std::size_t> starts;  // as libjpeg's own script writes them: ten scans
    for (std::size_t at = file.find("\xFF\xDA"); at != std::string::npos; at = file.find("\xFF\xDA", at + 2))
        starts.push_back(at);
    ASSERT_EQ(starts.size(), 10u);
    const std::string secondFrame = file.substr(0, starts[3]) + file.substr(file.find("\xFF\xC2"), 19) + file.substr(starts[3]);
    struct Case {
        const char* name;
        std::string bytes;
        int maxScans;
        Failure failure;
        std::size_t scans;
    } cases[] = {
        {"whole", file, 100, Failure::None, 10},
        {"cut in its fourth scan", file.substr(0, starts[3] + 40), 100, Failure::None, 4},
        {"a second frame after its third scan", secondFrame, 100, Failure::Damaged, 3},
        {"more scans than allowed", file, 9, Failure::TooMuchWork, 9},
    };
    for (const Case& c : cases) {
        media::MemorySource source(c.bytes.data(), c.bytes.size());
        std::vector<media::JpegScan> scans;
        EXPECT_EQ(media::FindJpegScans(source, starts[0], c.maxScans, scans), c.failure) << c.name;
        ASSERT_EQ(scans.size(), c.scans) << c.name;
        for (std::size_t i = 0; i < scans.size(); ++i) {
            EXPECT_EQ(scans[i].start, starts[i]) << c.name << ", scan " << i;
            if (i + 1 == scans.size()) break;
            // Its data ends where the tables (or restart interval) of the next scan begin,
            // or the next scan.
            ASSERT_LE(scans[i].dataEnd, starts[i + 1]) << c.name << ", scan " << i;
            const std::string between = c.bytes.substr(scans[i].dataEnd, starts[i + 1] - scans[i].dataEnd);
            EXPECT_TRUE(between.empty() || between.rfind("\xFF\xC4", 0) == 0 || between.rfind("\xFF\xDD", 0) == 0)
                << c.name << ", scan " << i;
        }
        if (c.failure == Failure::None) {
            EXPECT_EQ(scans[0].components, 3) << c.name;  // the DC of all three
            EXPECT_EQ(scans[1].ss, 1) << c.name;          // then the first luma band, 1 to 5
            EXPECT_EQ(scans[1].se, 5) << c.name;
            EXPECT_EQ(scans[1].al, 2) << c.name;
        }
    }
}

// A decode that is cancelled while its scans decode their rows stops there: the cancel
// comes with the source's read before last, which a scan makes for data of a later row.
TEST(JpegScans, ACancelStopsTheDecodeBetweenRows) {
    testsupport::JpegOptions progressive;
    progressive.progressive = true;
    const std::string file = testsupport::EncodeJpeg(1024, 768, Textured(1024, 768), progressive);
    class CancellingSource final : public media::ByteSource {
    public:
        CancellingSource(const std::string& bytes, int cancelAt) : memory_(bytes.data(), bytes.size()), cancelAt_(cancelAt) {}
        std::uint64_t Size() const override { return memory_.Size(); }
        bool ReadAt(std::uint64_t offset, void* buffer, std::size_t size, std::size_t& done) override {
            if (++reads == cancelAt_) cancel = true;
            return memory_.ReadAt(offset, buffer, size, done);
        }
        std::atomic<bool> cancel{false};
        int reads = 0;

    private:
        media::MemorySource memory_;
        int cancelAt_;
    };
    CancellingSource whole(file, -1);
    ASSERT_EQ(mediatest::Decode(whole, 512, 384).failure, Failure::None);
    CancellingSource cancelled(file, whole.reads - 1);
    const auto d = mediatest::Decode(cancelled, 512, 384, &cancelled.cancel);
    EXPECT_EQ(d.failure, Failure::Cancelled);
    EXPECT_GT(d.counters.blocksVisited, 0u);
    EXPECT_LT(d.counters.rowsDecoded, 384);
}

// JPEGs of a kind this build does not decode are said to be so, from their header on:
// 12-bit samples, lossless and hierarchical files. A reserved marker where the frame
// should be is damage.
TEST(JpegKinds, TwelveBitLosslessAndHierarchicalFilesAreUnsupported) {
    const std::string good = testsupport::EncodeJpeg(64, 64, Solid(64, 64, 0x3060C0));
    const std::size_t sof = good.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    auto changed = [&](std::size_t at, char to) {
        std::string bytes = good;
        bytes[at] = to;
        return bytes;
    };
    struct Case {
        const char* name;
        std::string bytes;
        Failure failure;
    } cases[] = {
        {"12-bit", changed(sof + 4, '\x0C'), Failure::Unsupported},
        {"lossless", changed(sof + 1, '\xC3'), Failure::Unsupported},
        {"hierarchical", changed(sof + 1, '\xC5'), Failure::Unsupported},
        {"9-bit", changed(sof + 4, '\x09'), Failure::Damaged},
        {"a reserved marker", changed(sof + 1, '\xC8'), Failure::Damaged},
    };
    for (const Case& c : cases) {
        int w = 0, h = 0;
        EXPECT_EQ(ReadSize(c.bytes, w, h), c.failure) << c.name;
        EXPECT_EQ(DecodeBytes(c.bytes, 32, 32).failure, c.failure) << c.name;
    }
    EXPECT_STREQ(media::FailureText(Failure::Unsupported), "unsupported");
}

// Greyscale progressive JPEGs, written by hand: a DC scan, then acScans scans of the
// whole AC band (coefficients 1 to 63) that each cover the picture with end-of-band runs
// of 32767 blocks, a few bytes a scan.
std::string AcScansJpeg(int width, int height, int acScans) {
    std::string j = "\xFF\xD8";
    j += std::string("\xFF\xDB\x00\x43\x00", 5) + std::string(64, '\x01');
    j += std::string("\xFF\xC2\x00\x0B\x08", 5) + static_cast<char>(height >> 8) + static_cast<char>(height & 0xFF) +
         static_cast<char>(width >> 8) + static_cast<char>(width & 0xFF) + std::string("\x01\x01\x11\x00", 4);
    j += std::string("\xFF\xC4\x00\x14\x00\x01", 6) + std::string(16, '\0');               // DC: one code, 0
    j += std::string("\xFF\xC4\x00\x14\x10\x01", 6) + std::string(15, '\0') + "\xE0";    // AC: one code, EOB14
    const std::size_t blocks = static_cast<std::size_t>((width + 7) / 8) * ((height + 7) / 8);
    j += std::string("\xFF\xDA\x00\x08\x01\x01\x00\x00\x00\x00", 10) + std::string((blocks + 7) / 8, '\0');
    // An end-of-band run of 2^14 + 16383 blocks: the code (one 0 bit), then fourteen 1 bits.
    std::string bits;
    for (std::size_t covered = 0; covered < blocks; covered += 32767) bits += "0" + std::string(14, '1');
    bits.append((8 - bits.size() % 8) % 8, '1');
    std::string data;
    for (std::size_t i = 0; i < bits.size(); i += 8) {
        const char byte = static_cast<char>(std::stoi(bits.substr(i, 8), nullptr, 2));
        data += byte;
        if (byte == '\xFF') data += '\0';  // a stuffed zero after each 0xFF
    }
    for (int i = 0; i < acScans; ++i) j += std::string("\xFF\xDA\x00\x08\x01\x01\x00\x01\x3F\x00", 10) + data;
    return j + "\xFF\xD9";
}

// Each AC scan visits 63 coefficients of every block however few bytes it takes. A
// picture may visit 1024 a block (at least 16M, at most 450M in all), counted from its
// scan headers: past that it is too much work before any block is decoded. Drawn at an
// eighth of its size it needs its DC coefficients alone: its AC scans are read and
// dropped, but count all the same.
TEST_F(JpegDecoderTest, RefusesScansThatWouldVisitTooManyCoefficients) {
    struct Case {
        int width, height, acScans;
        Failure failure;
    } cases[] = {
        {2048, 2048, 10, Failure::None},         // 41M visits of 64M
        {2048, 2048, 30, Failure::TooMuchWork},  // 124M
        {256, 256, 99, Failure::None},           // 6.4M: within the least budget
        {8192, 4096, 10, Failure::None},         // 331M of 512M, within the most
        {8192, 8192, 10, Failure::TooMuchWork},  // 662M of 1G, past the most
    };
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.width) + "x" + std::to_string(c.height) + " with " +
                                 std::to_string(c.acScans) + " AC scans";
        const auto d = DecodeBytes(AcScansJpeg(c.width, c.height, c.acScans), 32, 32);
        EXPECT_EQ(d.failure, c.failure) << name;
        const std::uint64_t blocks = static_cast<std::uint64_t>(c.width / 8) * (c.height / 8);
        EXPECT_EQ(d.counters.scansRead, 1 + c.acScans) << name;
        EXPECT_EQ(d.counters.coefficientsVisited, c.failure == Failure::None ? blocks : 0) << name;
    }
}

// A single-scan arithmetic-coded file may code its blocks in next to no bytes, so its
// size is what bounds its work: 128 visits a block (64 coefficients, weighed twice), at
// most 300M, known from its header already. The same header with Huffman coding decodes.
TEST_F(JpegDecoderTest, RefusesArithmeticCodedFilesWhoseBlocksAreTooMany) {
    struct Case {
        int size;
        bool fullChroma, arithmetic;
        Failure failure;
    } cases[] = {
        {8192, false, true, Failure::None},          // 1.57M blocks: 201M visits
        {16384, false, true, Failure::TooMuchWork},  // 805M
        {8192, true, true, Failure::TooMuchWork},    // 4:4:4, 3.1M blocks: 403M
        {16384, true, false, Failure::None},         // Huffman: its bytes bound its work
    };
    for (const Case& c : cases) {
        testsupport::JpegOptions options;
        options.fullChroma = c.fullChroma;
        options.arithmetic = c.arithmetic;
        std::string bytes = testsupport::EncodeJpeg(16, 16, Solid(16, 16, 0x3060C0), options);
        ASSERT_TRUE(testsupport::ClaimSize(bytes, testsupport::PictureType::Jpeg, c.size, c.size));
        const std::string name = std::to_string(c.size) + (c.fullChroma ? " 4:4:4" : " 4:2:0") +
                                 (c.arithmetic ? " arithmetic" : " Huffman");
        int w = 0, h = 0;
        EXPECT_EQ(ReadSize(bytes, w, h), c.failure) << name;
        if (c.failure != Failure::None) {
            const auto d = DecodeBytes(bytes, 32, 32);
            EXPECT_EQ(d.failure, c.failure) << name;
            EXPECT_EQ(d.counters.rowsDecoded, 0) << name;
        }
    }
}

// A photo stored on its side with its EXIF orientation: upright in its header size and
// in its pixels, so that the fit and centre rules work on the upright picture. The four
// quadrants (red, green / blue, white) show every turn and mirror apart.
TEST_F(JpegDecoderTest, StandsUprightByItsExifOrientation) {
    const int w = 64, h = 32;
    const std::uint32_t colours[2][2] = {{0xFF0000, 0x00FF00}, {0x0000FF, 0xFFFFFF}};  // [row][column]
    const auto pixels = testsupport::Quadrants(w, h, colours[0][0], colours[0][1], colours[1][0], colours[1][1]);
    // The stored quadrant (row sy, column sx) seen at upright quadrant (uy, ux), by the
    // tag's definition of where stored row 0 and column 0 end up.
    auto quadrantAt = [](int orientation, int uy, int ux, int& sy, int& sx) {
        switch (orientation) {
            case 2: sy = uy; sx = 1 - ux; break;      // row 0 top, column 0 right
            case 3: sy = 1 - uy; sx = 1 - ux; break;  // row 0 bottom, column 0 right
            case 4: sy = 1 - uy; sx = ux; break;      // row 0 bottom, column 0 left
            case 5: sy = ux; sx = uy; break;          // row 0 left, column 0 top
            case 6: sy = 1 - ux; sx = uy; break;      // row 0 right, column 0 top
            case 7: sy = 1 - ux; sx = 1 - uy; break;  // row 0 right, column 0 bottom
            case 8: sy = ux; sx = 1 - uy; break;      // row 0 left, column 0 bottom
            default: sy = uy; sx = ux; break;
        }
    };
    for (int orientation = 1; orientation <= 8; ++orientation) {
        const std::string path =
            dir_.Write("oriented.jpg", testsupport::EncodeJpeg(w, h, pixels, testsupport::JpegOptions{95, false, orientation}));
        const bool swap = orientation >= 5;
        auto source = media::FileSource::Open(path);
        ASSERT_TRUE(source);
        int rw = 0, rh = 0;
        ASSERT_EQ(media::PictureDecoders().ReadSize(*source, rw, rh), Failure::None);
        EXPECT_EQ(rw, swap ? h : w) << "orientation " << orientation;
        EXPECT_EQ(rh, swap ? w : h) << "orientation " << orientation;
        for (int scale : {1, 2}) {  // at its own size, and scaled by the box filter
            const int uw = rw / scale, uh = rh / scale;
            const auto d = DecodeFile(path, uw, uh);
            ASSERT_EQ(d.failure, Failure::None);
            for (int uy = 0; uy < 2; ++uy)
                for (int ux = 0; ux < 2; ++ux) {
                    int sy = 0, sx = 0;
                    quadrantAt(orientation, uy, ux, sy, sx);
                    EXPECT_TRUE(Near(d.At(uw / 4 + ux * uw / 2, uh / 4 + uy * uh / 2), colours[sy][sx], 8))
                        << "orientation " << orientation << " 1/" << scale << ", upright quadrant " << uy << ux;
                }
        }
    }
}

// A missing, damaged or out-of-range tag means the picture stands as stored.
TEST_F(JpegDecoderTest, AnExifOrientationThatCannotBeReadMeansAsStored) {
    const std::string exif6 = testsupport::ExifOrientationSegment(6);
    struct Case {
        std::string name, segment;
        int width;  // as read back: 64 as stored, 32 turned
    } cases[] = {
        {"big-endian 6", testsupport::ExifOrientationSegment(6, true), 32},
        {"0", testsupport::ExifOrientationSegment(0), 64},
        {"9", testsupport::ExifOrientationSegment(9), 64},
        {"65535", testsupport::ExifOrientationSegment(65535), 64},
        {"cut in its entry", exif6.substr(0, 20), 64},
        {"not TIFF", std::string("Exif\0\0XX*\0", 10) + exif6.substr(10), 64},
        {"IFD beyond the end", exif6.substr(0, 10) + std::string("\xFF\xFF\x00\x00", 4) + exif6.substr(14), 64},
        {"no EXIF header", exif6.substr(6), 64},
    };
    const std::string plain = testsupport::EncodeJpeg(64, 32, testsupport::Quadrants(64, 32, 1, 2, 3, 4));
    for (const Case& c : cases) {
        // The APP1 segment right after the start of image.
        const std::size_t length = c.segment.size() + 2;
        const std::string app1 = std::string("\xFF\xE1", 2) + static_cast<char>(length >> 8) +
                                 static_cast<char>(length & 0xFF) + c.segment;
        const std::string bytes = plain.substr(0, 2) + app1 + plain.substr(2);
        int rw = 0, rh = 0;
        ASSERT_EQ(ReadSize(bytes, rw, rh), Failure::None) << c.name;
        EXPECT_EQ(rw, c.width) << c.name;
        EXPECT_EQ(DecodeBytes(bytes, rw, rh).failure, Failure::None) << c.name;
    }
}

// Print workflows write CMYK, some as YCCK; Adobe's marker means the stored values are
// inverted (Photoshop's way: 255 is no ink). Each decodes to the colours its inks make.
TEST_F(JpegDecoderTest, DecodesCmykAndYcckJpegs) {
    struct Ink {
        std::uint32_t c, m, y, k, rgb;
    } inks[4] = {{0, 255, 255, 0, 0xFF0000}, {255, 0, 255, 0, 0x00FF00},
                 {255, 255, 0, 0, 0x0000FF}, {0, 0, 0, 128, 0x7F7F7F}};
    struct Case {
        const char* name;
        bool ycck, adobe, progressive;
    } cases[] = {{"CMYK, Adobe's marker", false, true, false},
                 {"CMYK, no marker", false, false, false},
                 {"YCCK", true, true, false},
                 {"progressive YCCK", true, true, true}};
    const int w = 64, h = 64;
    for (const Case& c : cases) {
        std::vector<std::uint32_t> stored(w * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const Ink& ink = inks[(y >= h / 2) * 2 + (x >= w / 2)];
                auto v = [&](std::uint32_t amount) { return c.adobe ? 255 - amount : amount; };
                stored[y * w + x] = (v(ink.c) << 24) | (v(ink.m) << 16) | (v(ink.y) << 8) | v(ink.k);
            }
        testsupport::JpegOptions options;
        options.progressive = c.progressive;
        const std::string path =
            dir_.Write("cmyk.jpg", testsupport::EncodeCmykJpeg(w, h, stored, c.ycck, c.adobe, options));
        const auto d = DecodeFile(path, 32, 32);
        ASSERT_EQ(d.failure, Failure::None) << c.name;
        for (int q = 0; q < 4; ++q)
            EXPECT_TRUE(Near(d.At(8 + (q % 2) * 16, 8 + (q / 2) * 16), inks[q].rgb, 8)) << c.name << ", quadrant " << q;
    }
}

// Damage where libjpeg cannot go on is a damaged picture; damage inside the scan data
// leaves libjpeg's warnings and a picture.
TEST_F(JpegDecoderTest, DamageSaysDamagedOrGivesAPicture) {
    const std::string good = testsupport::EncodeJpeg(64, 64, testsupport::Quadrants(64, 64, 1, 2, 3, 4));
    std::string noFrame = good;
    // The frame header's marker turned into one libjpeg does not know (SOF0 -> SOF3's
    // neighbour JPG).
    const std::size_t sof = good.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    noFrame[sof + 1] = '\xC8';
    std::string badTable = good;
    const std::size_t dqt = good.find("\xFF\xDB");
    ASSERT_NE(dqt, std::string::npos);
    badTable[dqt + 4] = '\x0F';  // quantisation table 15
    struct Case {
        const char* name;
        std::string bytes;
        Failure failure;
    } cases[] = {
        {"the frame header unknown", noFrame, Failure::Damaged},
        {"a quantisation table out of range", badTable, Failure::Damaged},
        {"the scan data spoilt", mediatest::Spoilt(good, good.size() - 40) + "\xFF\xD9", Failure::None},
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeBytes(c.bytes, 32, 32).failure, c.failure) << c.name;
}

std::string Repeated(const std::string& piece, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += piece;
    return out;
}

const std::string kEmptyMarker("\xFF\xE1\x00\x02", 4);  // an APP1 marker with nothing in it

// The header reader walks a JPEG's markers up to its first scan, at most
// kJpegMaxHeaderMarkers within its first kJpegMaxHeaderBytes, before libjpeg reads them:
// a file of more, or with more bytes between them, is refused as too much work after
// reading little more than that.
TEST(JpegHeader, WalksAtMostItsLimitOfMarkersBeforeTheFirstScan) {
    const int limit = media::kJpegMaxHeaderMarkers;
    const std::string jpeg = testsupport::EncodeJpeg(16, 16, Solid(16, 16, 0x3060C0));
    const std::string start = jpeg.substr(0, 2), rest = jpeg.substr(2);
    // Empty markers between the frame header and the first scan.
    const std::size_t sof = jpeg.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    const std::size_t afterSof = sof + 2 + ((static_cast<std::uint8_t>(jpeg[sof + 2]) << 8) | static_cast<std::uint8_t>(jpeg[sof + 3]));
    const std::string betweenFrameAndScan =
        jpeg.substr(0, afterSof) + Repeated(kEmptyMarker, limit) + jpeg.substr(afterSof);
    const std::string fullMarker = "\xFF\xE2\xFF\xFF" + std::string(65533, 'p');  // as long as a marker can be
    struct Case {
        const char* name;
        std::string head, pattern;  // the file: head, then pattern over and over
        std::uint64_t size;
        Failure failure;
        std::uint64_t given;  // the most the header read fetches to refuse it
        bool cancelled;
    } cases[] = {
        // The picture's own markers (tables, frame header) come on top of these.
        {"a few thousand empty markers", start + Repeated(kEmptyMarker, limit - 16) + rest, "", 0, Failure::None,
         4ull * limit + 8192, false},
        {"as many as the limit", start + Repeated(kEmptyMarker, limit) + rest, "", 0, Failure::TooMuchWork,
         4ull * limit + 8192, false},
        {"as many between the frame header and the scan", betweenFrameAndScan, "", 0, Failure::TooMuchWork,
         4ull * limit + 8192, false},
        {"64 MB of empty markers", start, kEmptyMarker, 64u << 20, Failure::TooMuchWork, 4ull * limit + 8192, false},
        {"the same, cancelled", start, kEmptyMarker, 64u << 20, Failure::Cancelled, 4ull * limit + 8192, true},
        // Skipped by seeking, each costing the reader a buffer.
        {"40 MB of the longest markers", start, fullMarker, 40u << 20, Failure::TooMuchWork,
         (media::kJpegMaxHeaderBytes / 65537 + 2) * 4096, false},
        {"40 MB of bytes that are no marker", start + kEmptyMarker, std::string(4096, '\0'), 40u << 20,
         Failure::TooMuchWork, media::kJpegMaxHeaderBytes + 8192, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const mediatest::Walked walked = mediatest::HeaderAndDecode(c.head, c.pattern, c.size, c.cancelled);
        EXPECT_EQ(walked.header, c.failure);
        EXPECT_EQ(walked.decode, c.failure);
        if (c.failure != Failure::None) {
            EXPECT_LE(walked.headerBytes, c.given);
        }
    }
}

}  // namespace

// The walk over a multi-scan file's scans passes at most kJpegMaxMarkersBetweenScans
// markers between them: a file of more is too much work after reading little more than
// that, and a cancel is seen on the way.
TEST(JpegScans, TheWalkPassesAtMostItsLimitOfMarkersBetweenScans) {
    const int limit = media::kJpegMaxMarkersBetweenScans;
    testsupport::JpegOptions progressive;
    progressive.progressive = true;
    const std::string file = testsupport::EncodeJpeg(48, 32, Textured(48, 32), progressive);
    std::size_t third = file.find("\xFF\xDA");
    for (int i = 0; i < 2 && third != std::string::npos; ++i) third = file.find("\xFF\xDA", third + 2);
    ASSERT_NE(third, std::string::npos);
    const std::string before = file.substr(0, third), after = file.substr(third);
    struct Case {
        const char* name;
        std::string head, pattern;
        std::uint64_t size;
        Failure failure;
        bool cancelled;
    } cases[] = {
        // The tables between libjpeg's own scans come on top of these.
        {"a few thousand empty markers", before + Repeated(kEmptyMarker, limit - 64) + after, "", 0, Failure::None,
         false},
        {"as many as the limit", before + Repeated(kEmptyMarker, limit) + after, "", 0, Failure::TooMuchWork, false},
        {"64 MB of empty markers", before, kEmptyMarker, 64u << 20, Failure::TooMuchWork, false},
        {"the same, cancelled", before, kEmptyMarker, 64u << 20, Failure::Cancelled, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const mediatest::Walked walked = mediatest::HeaderAndDecode(c.head, c.pattern, c.size, c.cancelled);
        EXPECT_EQ(walked.decode, c.failure);
        EXPECT_LE(walked.decodeBytes, c.head.size() + 4ull * limit + (1u << 20));
    }
}
