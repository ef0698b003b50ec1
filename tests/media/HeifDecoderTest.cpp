// The HEIC and AVIF decoder, through the programs' decoders: against the source pictures
// of the lossless fixtures the build writes (heif-enc, avifenc; 8, 10 and 12 bits, alpha,
// grey, grids, rotations, mirrors, crops, a sequence's first frame) and the encoders' own
// decodes of the lossy ones; grids of HEIC and of AVIF tiles put together here with
// rotations, mirrors, a crop, EXIF orientations and alpha (a grid of it, or one picture for
// a whole AVIF grid, which takes libheif's own decode); smaller sizes through the box
// scaler; the brands that tell the format; files that claim more than the limits, or less
// than an AV1 picture holds, cut short or damaged; a cancel inside a grid, read errors, two
// decodes at once.
#include "media/HeifDecoder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "MediaTesting.h"
#include "tests/support/HeifWriter.h"

namespace {

using media::Failure;
using mediatest::Picture;
using testsupport::CodedPicture;
using testsupport::HeifPicture;
using testsupport::Transformation;

// Decodes through the programs' decoders into out; control, when given, brings the cancel
// flag and takes the counters.
Failure DecodeInto(media::ByteSource& source, int width, int height, Picture& out,
                   media::DecodeControl* control = nullptr) {
    mediatest::Decoded decoded = mediatest::Decode(source, width, height, control ? control->cancel : nullptr);
    if (control) control->counters = decoded.counters;
    out = decoded;
    return decoded.failure;
}
Failure DecodeInto(const std::string& bytes, int width, int height, Picture& out,
                   media::DecodeControl* control = nullptr) {
    media::MemorySource source(bytes.data(), bytes.size());
    return DecodeInto(source, width, height, out, control);
}
// Decodes with the cancel flag set from the start.
Failure DecodeCancelled(const std::string& bytes, int width, int height, media::DecodeCounters& counters) {
    const std::atomic<bool> cancel{true};
    mediatest::Decoded decoded = mediatest::DecodeBytes(bytes, width, height, &cancel);
    counters = decoded.counters;
    return decoded.failure;
}

std::string Fixture(const std::string& kind, const std::string& name) {
    return mediatest::ReadFile(std::string(HEIF_FIXTURE_DIR) + "/" + kind + "/" + name + "." + kind);
}

Picture Reference(const std::string& name) {
    Picture p;
    EXPECT_TRUE(mediatest::ReadPam(std::string(HEIF_FIXTURE_DIR) + "/decoded/" + name + ".pam", p)) << name;
    return p;
}

// The picture as the orientation tag's value turns it (1 to 8), by its definition.
Picture Turned(const Picture& s, int orientation) {
    const bool swap = orientation >= 5;
    Picture out{swap ? s.height : s.width, swap ? s.width : s.height, {}};
    out.pixels.resize(s.pixels.size());
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            int sx = x, sy = y;
            switch (orientation) {
            case 2: sx = s.width - 1 - x; break;
            case 3: sx = s.width - 1 - x; sy = s.height - 1 - y; break;
            case 4: sy = s.height - 1 - y; break;
            case 5: sx = y; sy = x; break;
            case 6: sx = y; sy = s.height - 1 - x; break;
            case 7: sx = s.width - 1 - y; sy = s.height - 1 - x; break;
            case 8: sx = s.width - 1 - y; sy = x; break;
            default: break;
            }
            out.pixels[static_cast<std::size_t>(y) * out.width + x] = s.At(sx, sy);
        }
    return out;
}

Picture Cropped(const Picture& s, int left, int top, int width, int height) {
    Picture out{width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) out.pixels.push_back(s.At(left + x, top + y));
    return out;
}

double MeanDifference(const Picture& a, const Picture& b) {
    double sum = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i)
        for (int shift : {0, 8, 16})
            sum += std::abs(static_cast<int>((a.pixels[i] >> shift) & 0xFF) - static_cast<int>((b.pixels[i] >> shift) & 0xFF));
    return sum / (3.0 * static_cast<double>(a.pixels.size()));
}

// Decodes at the expected size (after reading the size) and compares.
void ExpectDecodes(const std::string& file, const Picture& expected, int tolerance, double meanTolerance = 0) {
    int width = 0, height = 0;
    ASSERT_EQ(mediatest::ReadSize(file, width, height), Failure::None);
    ASSERT_EQ(width, expected.width);
    ASSERT_EQ(height, expected.height);
    Picture decoded;
    media::DecodeControl control;
    ASSERT_EQ(DecodeInto(file, width, height, decoded, &control), Failure::None);
    if (meanTolerance > 0) {
        EXPECT_LT(MeanDifference(decoded, expected), meanTolerance);
    }
    EXPECT_TRUE(mediatest::Same(decoded, expected, tolerance));
    EXPECT_LE(control.counters.bytesRead, 2 * file.size());
}

struct Case {
    const char* kind;
    const char* name;
    const char* reference;
    int tolerance;
    double meanTolerance = 0;
    int orientation = 1;
    int cropLeft = 0, cropTop = 0, cropWidth = 0, cropHeight = 0;
};
const Case kCases[] = {
    {"heic", "lossless", "heic-lossless", 1},
    {"heic", "lossy", "heic-lossy", 6, 1.0},  // the reference's colour planes are interpolated
    {"heic", "10bit", "cloudy", 1},
    {"heic", "12bit", "cloudy", 1},
    {"heic", "alpha", "translucent", 1},
    {"avif", "lossless", "cloudy", 0},
    {"avif", "lossy", "avif-lossy", 6, 1.0},
    {"avif", "limited", "avif-limited", 6, 1.0},
    {"avif", "10bit", "cloudy", 1},
    {"avif", "12bit", "cloudy", 1},
    {"avif", "alpha", "translucent", 1},
    {"avif", "grey", "grey", 0},
    {"avif", "grid", "agrid", 0},
    {"avif", "rotated", "cloudy", 0, 0, 8},   // a quarter turn anticlockwise
    {"avif", "mirrored", "cloudy", 0, 0, 2},  // left to right
    {"avif", "cropped", "cloudy", 0, 0, 1, 10, 6, 40, 30},
    {"avif", "sequence", "cloudy", 0},  // its first frame
};

Picture Expected(const Case& c) {
    Picture p = Reference(c.reference);
    if (c.cropWidth) p = Cropped(p, c.cropLeft, c.cropTop, c.cropWidth, c.cropHeight);
    return Turned(p, c.orientation);
}

TEST(HeifDecoder, DecodesEveryKindAsItsSourceOrItsEncodersDecoder) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.name);
        ExpectDecodes(Fixture(c.kind, c.name), Expected(c), c.tolerance, c.meanTolerance);
    }
}

// Smaller sizes are the box scaler's reduction of the whole picture.
TEST(HeifDecoder, SmallerSizesAreTheBoxScalersReduction) {
    for (const Case& c : kCases) {
        if (c.meanTolerance != 0) continue;
        SCOPED_TRACE(std::string(c.kind) + " " + c.name);
        const Picture expected = Expected(c);
        for (const int divisor : {2, 3}) {
            const int width = (expected.width + divisor - 1) / divisor, height = (expected.height + divisor - 1) / divisor;
            Picture decoded;
            ASSERT_EQ(DecodeInto(Fixture(c.kind, c.name), width, height, decoded), Failure::None);
            // Turned, the scaler sums across and down in the other order.
            EXPECT_TRUE(mediatest::Same(decoded, mediatest::Scaled(expected, width, height),
                                          c.tolerance + (c.orientation != 1)));
        }
    }
}

// --- Grids of HEIC and AVIF tiles, put together here

// A tile of the grid pictures, of "heic" or "avif" (or another of tiles/: "gridalpha-whole"
// with kind "avif" and i < 0).
CodedPicture Tile(const std::string& kind, const std::string& name, int i, std::optional<CodedPicture>* alpha = nullptr) {
    CodedPicture tile;
    std::optional<CodedPicture> a;
    const std::string file = name + (i >= 0 ? "-" + std::to_string(i) : std::string()) + "." + kind;
    EXPECT_TRUE(testsupport::ReadCodedPicture(mediatest::ReadFile(std::string(HEIF_FIXTURE_DIR) + "/tiles/" + file), tile, a))
        << file;
    if (alpha) *alpha = a;
    return tile;
}

// The 150 x 100 picture in 3 x 2 tiles of 64 x 64 (alpha ones too, with alpha). heif-enc
// wrote the HEIC tiles through BT.601 at 8 bits: each pixel within two steps of its
// source; avifenc's lossless AVIF tiles are their source, but for alpha's rounding.
const char* const kKinds[] = {"heic", "avif"};
int TileTolerance(const std::string& kind) { return kind == "heic" ? 2 : 1; }

HeifPicture Grid(const std::string& kind, bool alpha = false) {
    HeifPicture p;
    p.brand = kind;
    p.columns = 3;
    p.gridWidth = 150;
    p.gridHeight = 100;
    for (int i = 0; i < 6; ++i) {
        std::optional<CodedPicture> a;
        p.tiles.push_back(Tile(kind, alpha ? "gridalpha" : "grid", i, &a));
        if (alpha) {
            EXPECT_TRUE(a.has_value());
            if (a) p.alphaTiles.push_back(*a);
        }
    }
    return p;
}

Transformation Rotate(int quarters) { return {Transformation::Rotate, quarters}; }
Transformation Mirror(int axis) { return {Transformation::Mirror, axis}; }

// The container's rotation and mirror apply in their order; an EXIF orientation only where
// there is neither (phones write both, and mean it once).
TEST(HeifDecoder, AGridIsTurnedByItsRotationMirrorOrExifOrientation) {
    const Picture grid = Reference("grid");
    struct GridCase {
        const char* name;
        std::vector<Transformation> transformations;
        int exif;
        int orientation;
    } cases[] = {
        {"plain", {}, 0, 1},
        {"a quarter turn anticlockwise", {Rotate(1)}, 0, 8},
        {"half round", {Rotate(2)}, 0, 3},
        {"three quarters", {Rotate(3)}, 0, 6},
        {"mirrored top to bottom", {Mirror(0)}, 0, 4},
        {"turned, then mirrored left to right", {Rotate(1), Mirror(1)}, 0, 7},
        {"mirrored left to right, then turned", {Mirror(1), Rotate(1)}, 0, 5},
        {"EXIF orientation 6", {}, 6, 6},
        {"EXIF orientation 3", {}, 3, 3},
        {"EXIF orientation beside a rotation", {Rotate(3)}, 6, 6},
        {"EXIF orientation beside a mirror", {Mirror(1)}, 8, 2},
    };
    for (const char* kind : kKinds) {
        for (const GridCase& c : cases) {
            SCOPED_TRACE(std::string(kind) + ": " + c.name);
            HeifPicture p = Grid(kind);
            p.transformations = c.transformations;
            if (c.exif) p.exif = testsupport::ExifWithOrientation(c.exif);
            ExpectDecodes(testsupport::WriteHeif(p), Turned(grid, c.orientation), TileTolerance(kind));
        }
    }
}

TEST(HeifDecoder, AGridWithAlphaOrACropIsShownAsItsSource) {
    for (const char* kind : kKinds) {
        SCOPED_TRACE(kind);
        const int tolerance = TileTolerance(kind);
        ExpectDecodes(testsupport::WriteHeif(Grid(kind, true)), Reference("gridalpha"), tolerance);
        HeifPicture cropped = Grid(kind);
        cropped.transformations = {{Transformation::Crop, 0, 100, 60, 20, 10}};
        ExpectDecodes(testsupport::WriteHeif(cropped), Cropped(Reference("grid"), 20, 10, 100, 60), tolerance);
        // A crop before a turn, in the stored picture's coordinates.
        cropped.transformations.push_back(Rotate(1));
        ExpectDecodes(testsupport::WriteHeif(cropped), Turned(Cropped(Reference("grid"), 20, 10, 100, 60), 8), tolerance);
        // At a fraction of its size, upright.
        HeifPicture turned = Grid(kind);
        turned.transformations = {Rotate(3)};
        Picture decoded;
        ASSERT_EQ(DecodeInto(testsupport::WriteHeif(turned), 34, 50, decoded), Failure::None);
        EXPECT_TRUE(mediatest::Same(decoded, mediatest::Scaled(Turned(Reference("grid"), 6), 34, 50), tolerance));
    }
    // An AVIF grid whose alpha is one picture of its whole size, tiled otherwise than the
    // colour, is decoded whole (by libheif).
    HeifPicture whole = Grid("avif");
    std::optional<CodedPicture> alpha;
    Tile("avif", "gridalpha-whole", -1, &alpha);
    ASSERT_TRUE(alpha.has_value());
    whole.tiles = Grid("avif", true).tiles;
    whole.alphaTiles = {*alpha};
    ExpectDecodes(testsupport::WriteHeif(whole), Reference("gridalpha"), TileTolerance("avif"));
}

// --- The format, by the brands

TEST(HeifDecoder, TheBrandsTellTheFormat) {
    auto ftyp = [](const std::string& brands) {
        const std::string size(1, static_cast<char>(8 + brands.size()));
        return std::string(3, '\0') + size + "ftyp" + brands;
    };
    const std::string zero(4, '\0');
    struct BrandCase {
        std::string bytes;
        media::PictureFormat format;
    } cases[] = {
        {ftyp("heic" + zero + "mif1heic"), media::PictureFormat::Heif},
        {ftyp("mif1" + zero + "mif1MiHEmiafheix"), media::PictureFormat::Heif},
        {ftyp("avif" + zero + "mif1avifmiaf"), media::PictureFormat::Avif},
        {ftyp("avis" + zero + "avismsf1"), media::PictureFormat::Avif},
        {ftyp("mif1" + zero + "mif1avif"), media::PictureFormat::Avif},
        {ftyp("mif1" + zero + "mif1"), media::PictureFormat::Heif},  // the items tell the codec
        {ftyp("isom" + zero + "isommp41"), media::PictureFormat::Unknown},  // a video
        {ftyp("qt  " + zero), media::PictureFormat::Unknown},
    };
    for (const BrandCase& c : cases) {
        const auto* b = reinterpret_cast<const std::uint8_t*>(c.bytes.data());
        EXPECT_EQ(media::SniffFormat(b, c.bytes.size()), c.format) << c.bytes.substr(8, 4);
    }
    // A brand past the box's own size is not read.
    const std::string cut = ftyp("mif1" + zero) + "avif";
    EXPECT_EQ(media::SniffFormat(reinterpret_cast<const std::uint8_t*>(cut.data()), cut.size()), media::PictureFormat::Heif);
}

// --- Limits

// A coded picture that claims a size; its data is nothing.
CodedPicture Claimed(int width, int height) {
    CodedPicture c = Tile("heic", "grid", 0);
    c.width = width;
    c.height = height;
    return c;
}

HeifPicture ClaimedGrid(int columns, int rows, int tileWidth, int tileHeight, int width, int height) {
    HeifPicture p;
    p.columns = columns;
    p.gridWidth = width;
    p.gridHeight = height;
    p.tiles.assign(static_cast<std::size_t>(columns) * rows, Claimed(tileWidth, tileHeight));
    return p;
}

// Files that claim more than the limits are refused from their boxes, before any tile is
// decoded: the picture's pixels, a tile's, the number of tiles, the pixels of all tiles.
TEST(HeifDecoder, FilesThatClaimTooMuchAreRefusedBeforeDecoding) {
    HeifPicture single;
    single.tiles = {Claimed(7000, 6000)};  // 42M pixels decoded whole
    // 30M pixels of 10-bit 4:4:4, held twice: 360 MB.
    HeifPicture deep;
    std::optional<CodedPicture> none;
    deep.tiles.resize(1);
    ASSERT_TRUE(testsupport::ReadCodedPicture(Fixture("heic", "10bit"), deep.tiles[0], none));
    deep.tiles[0].width = 6000;
    deep.tiles[0].height = 5000;
    struct LimitCase {
        const char* name;
        HeifPicture picture;
        Failure failure;
    } cases[] = {
        {"a picture of 9000 x 8000", ClaimedGrid(18, 16, 500, 500, 9000, 8000), Failure::TooLarge},
        {"a picture of 42M pixels that is no grid", single, Failure::TooLarge},
        {"tiles of 7000 x 6000", ClaimedGrid(1, 1, 7000, 6000, 100, 100), Failure::TooLarge},
        {"4160 tiles", ClaimedGrid(65, 64, 64, 64, 4160, 4096), Failure::TooLarge},
        {"4 tiles of 25M pixels for a small picture", ClaimedGrid(2, 2, 5000, 5000, 100, 100), Failure::TooMuchWork},
        {"30M pixels of 10 bits held twice", deep, Failure::TooLarge},
    };
    for (LimitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = testsupport::WriteHeif(c.picture);
        int width = 0, height = 0;
        EXPECT_EQ(mediatest::ReadSize(file, width, height), c.failure);
        media::DecodeControl control;
        Picture decoded;
        EXPECT_EQ(DecodeInto(file, 16, 16, decoded, &control), c.failure);
        EXPECT_EQ(control.counters.rowsDecoded, 0);
    }
    // Within them: 8064 x 6048 in tiles of 512 (a phone's 48 MP picture).
    int width = 0, height = 0;
    EXPECT_EQ(mediatest::ReadSize(testsupport::WriteHeif(ClaimedGrid(16, 12, 512, 512, 8064, 6048)), width, height),
              Failure::None);
    EXPECT_EQ(width, 8064);
}

// An AV1 picture is decoded no larger than its item says (dav1d is told the most pixels it
// may make); one smaller than that leaves the rest black.
TEST(HeifDecoder, AnAv1PictureIsDecodedNoLargerThanItsItemSays) {
    const CodedPicture tile = Tile("avif", "grid", 0);  // 64 x 64
    const Picture source = Cropped(Reference("grid"), 0, 0, 64, 64);
    HeifPicture p;
    p.brand = "avif";
    p.tiles = {tile};
    p.tiles[0].width = p.tiles[0].height = 32;
    Picture decoded;
    EXPECT_EQ(DecodeInto(testsupport::WriteHeif(p), 32, 32, decoded), Failure::Damaged);
    p.tiles[0].width = p.tiles[0].height = 96;
    ASSERT_EQ(DecodeInto(testsupport::WriteHeif(p), 96, 96, decoded), Failure::None);
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 96; ++x)
            ASSERT_EQ(decoded.At(x, y), x < 64 && y < 64 ? source.At(x, y) : 0u) << "at (" << x << ", " << y << ")";
}

// --- Damage, cancels, read errors

// A grid cut short inside its data shows the tiles before the cut, the rest black; a file
// cut inside its boxes, or whose tiles are all damaged, is damaged.
TEST(HeifDecoder, AGridCutShortShowsTheTilesItHolds) {
    const Picture grid = Reference("grid");
    for (const char* kind : kKinds) {
        SCOPED_TRACE(kind);
        const std::string file = testsupport::WriteHeif(Grid(kind));
        // The tiles' data is the file's end, in their order: cut inside the fifth tile's.
        std::size_t tail = 0;
        for (int i = 4; i < 6; ++i) tail += Tile(kind, "grid", i).data.size();
        const std::string cut = file.substr(0, file.size() - tail + 10);
        Picture decoded;
        media::DecodeControl control;
        ASSERT_EQ(DecodeInto(cut, 150, 100, decoded, &control), Failure::None);
        EXPECT_EQ(control.counters.rowsDecoded, 100);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 150; ++x) {
                const bool lost = y >= 64 && x >= 64;  // tiles 4 and 5
                if (lost) {
                    ASSERT_EQ(decoded.At(x, y), 0u) << "at (" << x << ", " << y << ")";
                } else {
                    for (int shift : {0, 8, 16})
                        ASSERT_LE(std::abs(static_cast<int>((decoded.At(x, y) >> shift) & 0xFF) -
                                           static_cast<int>((grid.At(x, y) >> shift) & 0xFF)),
                                  TileTolerance(kind))
                            << "at (" << x << ", " << y << ")";
                }
            }
        EXPECT_EQ(DecodeInto(file.substr(0, 200), 150, 100, decoded), Failure::Damaged);
        HeifPicture spoilt = Grid(kind);
        for (CodedPicture& tile : spoilt.tiles) tile.data.assign(tile.data.size(), '\xA5');
        EXPECT_EQ(DecodeInto(testsupport::WriteHeif(spoilt), 150, 100, decoded), Failure::Damaged);
    }
}

// A source that sets the cancel flag at the first read that reaches past an offset, and
// counts the reads that did.
class CancellingSource final : public media::ByteSource {
public:
    CancellingSource(const std::string& bytes, std::uint64_t at, std::atomic<bool>& cancel)
        : bytes_(bytes), at_(at), cancel_(cancel) {}
    std::uint64_t Size() const override { return bytes_.size(); }
    bool ReadAt(std::uint64_t offset, void* buffer, std::size_t size, std::size_t& done) override {
        media::MemorySource memory(bytes_.data(), bytes_.size());
        const bool read = memory.ReadAt(offset, buffer, size, done);
        if (offset + done > at_) {
            cancel_ = true;
            ++past_;
        }
        return read;
    }
    int ReadsPast() const { return past_; }

private:
    const std::string& bytes_;
    std::uint64_t at_;
    std::atomic<bool>& cancel_;
    std::atomic<int> past_{0};
};

// Cancelled as the second tile's data is read, the decode reads nothing more, however many
// tiles were under way on other threads, and draws no row.
TEST(HeifDecoder, ACancelInsideAGridStopsWithinATile) {
    for (const char* kind : kKinds) {
        SCOPED_TRACE(kind);
        const std::string file = testsupport::WriteHeif(Grid(kind));
        std::size_t tail = 0;
        for (int i = 1; i < 6; ++i) tail += Tile(kind, "grid", i).data.size();
        std::atomic<bool> cancel{false};
        CancellingSource source(file, file.size() - tail, cancel);
        media::DecodeControl control;
        control.cancel = &cancel;
        Picture decoded;
        EXPECT_EQ(DecodeInto(source, 150, 100, decoded, &control), Failure::Cancelled);
        EXPECT_EQ(source.ReadsPast(), 1);
        EXPECT_EQ(control.counters.rowsDecoded, 0);
        media::DecodeCounters counters;
        EXPECT_EQ(DecodeCancelled(file, 150, 100, counters), Failure::Cancelled);
        EXPECT_EQ(counters.rowsDecoded, 0);
    }
}

// Two decodes at once (a picture shown, the next prepared) share the helper threads and
// each comes out whole, again and again.
TEST(HeifDecoder, TwoDecodesAtOnceEachComeOutWhole) {
    const std::string heic = testsupport::WriteHeif(Grid("heic")), avif = testsupport::WriteHeif(Grid("avif"));
    const Picture grid = Reference("grid");
    auto decodeMany = [&](const std::string& file, int tolerance, bool& same) {
        same = true;
        for (int i = 0; i < 8 && same; ++i) {
            Picture decoded;
            same = DecodeInto(file, 150, 100, decoded) == Failure::None &&
                   mediatest::Same(decoded, grid, tolerance);
        }
    };
    bool heicSame = false, avifSame = false;
    std::thread other([&] { decodeMany(heic, TileTolerance("heic"), heicSame); });
    decodeMany(avif, TileTolerance("avif"), avifSame);
    other.join();
    EXPECT_TRUE(heicSame);
    EXPECT_TRUE(avifSame);
}

TEST(HeifDecoder, AReadErrorIsCannotRead) {
    const std::string file = Fixture("avif", "lossless");
    Picture decoded;
    for (const std::uint64_t from : {std::uint64_t{0}, std::uint64_t{file.size() - 100}}) {
        mediatest::FailingSource failing(file, from);
        EXPECT_EQ(DecodeInto(failing, 67, 45, decoded), Failure::CannotRead) << "from " << from;
    }
}

}  // namespace
