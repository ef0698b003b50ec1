// Draws Drowsel's nine pictures, evening and night scenes of 640 x 480 pixels, and writes
// them as binary PPM files 1.ppm to 9.ppm into the folder given; the build turns them into
// JPEG. Everything is computed from fixed seeds, so every build makes the same pictures.
//
//   drowsel_pictures <output folder>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr float kPi = 3.14159265f;

struct Rgb {
    float r = 0, g = 0, b = 0;
};

Rgb Hex(std::uint32_t rgb) {
    return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f};
}
Rgb Mix(Rgb a, Rgb b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Rgb Scale(Rgb a, float k) { return {a.r * k, a.g * k, a.b * k}; }
Rgb Add(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }

float Clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }
float Smooth(float edge0, float edge1, float x) {
    const float t = Clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3 - 2 * t);
}

// Integer hash to [0, 1): the source of every "random" choice.
float Hash(int x, int y, int seed) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u +
                      static_cast<std::uint32_t>(y) * 668265263u +
                      static_cast<std::uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xFFFFFF) / 16777216.0f;
}

// Smooth value noise and its sum over octaves, both in [0, 1].
float Noise(float x, float y, int seed) {
    const int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
    const float fx = x - xi, fy = y - yi;
    const float u = fx * fx * (3 - 2 * fx), v = fy * fy * (3 - 2 * fy);
    const float a = Hash(xi, yi, seed), b = Hash(xi + 1, yi, seed);
    const float c = Hash(xi, yi + 1, seed), d = Hash(xi + 1, yi + 1, seed);
    return a + (b - a) * u + (c - a) * v + (a - b - c + d) * u * v;
}
float Fbm(float x, float y, int seed, int octaves = 5) {
    float sum = 0, amplitude = 0.5f, total = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * Noise(x, y, seed + i * 17);
        total += amplitude;
        x *= 2.03f;
        y *= 2.03f;
        amplitude *= 0.5f;
    }
    return sum / total;
}

class Picture {
public:
    Picture() : pixels_(kWidth * kHeight) {}

    Rgb& At(int x, int y) { return pixels_[y * kWidth + x]; }

    // Sets every pixel from a function of its position.
    void Fill(const std::function<Rgb(float x, float y)>& colour) {
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) At(x, y) = colour(x + 0.5f, y + 0.5f);
    }

    // Lays colour over every pixel by the coverage (0..1) a function gives it.
    void Paint(Rgb colour, const std::function<float(float x, float y)>& coverage) {
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const float a = coverage(x + 0.5f, y + 0.5f);
                if (a > 0) At(x, y) = Mix(At(x, y), colour, Clamp01(a));
            }
    }

    // Adds light: colour times the strength a function gives each pixel.
    void Glow(Rgb colour, const std::function<float(float x, float y)>& strength) {
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const float s = strength(x + 0.5f, y + 0.5f);
                if (s > 0) At(x, y) = Add(At(x, y), Scale(colour, s));
            }
    }

    // A little grain keeps the smooth skies from banding once they are JPEG.
    bool WritePpm(const std::string& path, int seed) {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (!file) return false;
        std::fprintf(file, "P6\n%d %d\n255\n", kWidth, kHeight);
        std::vector<unsigned char> row(kWidth * 3);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const Rgb p = At(x, y);
                const float grain = (Hash(x, y, seed + 999) - 0.5f) * 2.0f / 255.0f;
                const float c[3] = {p.r, p.g, p.b};
                for (int k = 0; k < 3; ++k)
                    row[x * 3 + k] = static_cast<unsigned char>(std::lround(Clamp01(c[k] + grain) * 255));
            }
            std::fwrite(row.data(), 1, row.size(), file);
        }
        return std::fclose(file) == 0;
    }

private:
    std::vector<Rgb> pixels_;
};

// A colour ramp through stops at positions 0..1.
struct Stop {
    float at;
    std::uint32_t rgb;
};
Rgb Ramp(const std::vector<Stop>& stops, float t) {
    if (t <= stops.front().at) return Hex(stops.front().rgb);
    for (size_t i = 1; i < stops.size(); ++i)
        if (t <= stops[i].at) {
            const float k = (t - stops[i - 1].at) / (stops[i].at - stops[i - 1].at);
            return Mix(Hex(stops[i - 1].rgb), Hex(stops[i].rgb), Smooth(0, 1, k));
        }
    return Hex(stops.back().rgb);
}

void Sky(Picture& p, const std::vector<Stop>& stops, float horizon) {
    p.Fill([&](float, float y) { return Ramp(stops, y / horizon); });
}

// Stars above maxY: one in about every `spacing` squared pixels, a few bright ones.
void Stars(Picture& p, int seed, float maxY, int spacing = 14) {
    for (int cy = 0; cy * spacing < maxY; ++cy)
        for (int cx = 0; cx * spacing < kWidth; ++cx) {
            const float sx = (cx + Hash(cx, cy, seed)) * spacing;
            const float sy = (cy + Hash(cx, cy, seed + 1)) * spacing;
            const float size = Hash(cx, cy, seed + 2);
            if (sy > maxY || size < 0.45f) continue;
            const float radius = 0.5f + 1.3f * (size - 0.45f) * (size - 0.45f) * 4;
            const float fade = 1.0f - sy / maxY * 0.7f;
            const int x0 = static_cast<int>(sx), y0 = static_cast<int>(sy);
            for (int y = std::max(0, y0 - 3); y <= std::min(kHeight - 1, y0 + 3); ++y)
                for (int x = std::max(0, x0 - 3); x <= std::min(kWidth - 1, x0 + 3); ++x) {
                    const float d = std::hypot(x + 0.5f - sx, y + 0.5f - sy);
                    const float a = Clamp01(radius + 0.5f - d) * fade;
                    p.At(x, y) = Mix(p.At(x, y), Hex(0xFFF8E8), a);
                }
        }
}

// A round light: a disc and a soft halo around it.
void Disc(Picture& p, float cx, float cy, float radius, Rgb colour, float halo) {
    p.Glow(colour, [=](float x, float y) {
        const float d = std::hypot(x - cx, y - cy);
        return halo * std::exp(-d / (radius * 1.6f)) * 0.6f;
    });
    p.Paint(colour, [=](float x, float y) { return radius + 0.5f - std::hypot(x - cx, y - cy); });
}

// Land below a ridge line height(x), in one colour, with an antialiased edge.
void Ridge(Picture& p, Rgb colour, const std::function<float(float x)>& height) {
    std::vector<float> top(kWidth);
    for (int x = 0; x < kWidth; ++x) top[x] = height(x + 0.5f);
    p.Paint(colour, [&](float x, float y) { return y - top[static_cast<int>(x)] + 0.5f; });
}

// A ridge line from noise: base height, amplitude, horizontal scale.
std::function<float(float)> NoisyRidge(float base, float amplitude, float scale, int seed) {
    return [=](float x) { return base - amplitude * (Fbm(x / scale, 0.5f, seed, 4) - 0.5f) * 2; };
}

// 1: the full moon over a calm sea, its light broken on the waves.
void MoonOverTheSea(Picture& p) {
    const float horizon = 300;
    Sky(p, {{0, 0x070B2A}, {0.7f, 0x1C2F66}, {1, 0x4A6C9A}}, horizon);
    Stars(p, 11, horizon - 20);
    Disc(p, 430, 130, 42, Hex(0xF4F0DC), 1.0f);
    p.Paint(Hex(0xD9D4BC), [](float x, float y) {  // the moon's seas
        const float n = Fbm(x / 18, y / 18, 5, 3);
        return std::hypot(x - 430, y - 130) < 40 ? (n - 0.55f) * 2.0f : 0.0f;
    });
    p.Paint(Hex(0x0A1838), [=](float, float y) { return y - horizon + 0.5f; });
    p.Glow(Hex(0xF4E8C0), [=](float x, float y) {
        if (y < horizon) return 0.0f;
        const float depth = (y - horizon) / (kHeight - horizon);
        const float width = 18 + 90 * depth;
        const float across = std::exp(-std::pow((x - 430) / width, 2.0f));
        const float waves = Smooth(0.45f, 0.75f, Noise(x / (14 + 40 * depth), y / (2 + 5 * depth), 3));
        return across * waves * 0.9f;
    });
    p.Glow(Hex(0x3050A0), [=](float x, float y) {  // ripples in the dark water
        if (y < horizon) return 0.0f;
        const float depth = (y - horizon) / (kHeight - horizon);
        return 0.12f * Smooth(0.6f, 0.9f, Noise(x / (30 + 60 * depth), y / (2 + 6 * depth), 8));
    });
}

// 2: mountain ranges at dusk, paler with distance, the sun just down.
void DuskMountains(Picture& p) {
    Sky(p, {{0, 0x2B1B4E}, {0.45f, 0x8A3E6E}, {0.8f, 0xF08A4B}, {1, 0xFFD08A}}, 330);
    p.Glow(Hex(0xFFC070), [](float x, float y) {
        return 0.7f * std::exp(-std::hypot((x - 200) / 2.2f, y - 330) / 70);
    });
    const std::uint32_t layers[] = {0xB8668A, 0x8E4A78, 0x653766, 0x40254F, 0x1E1230};
    for (int i = 0; i < 5; ++i)
        Ridge(p, Hex(layers[i]), NoisyRidge(250 + i * 45, 60 - i * 6, 150 - i * 12, 20 + i));
}

// 3: northern lights over snowy hills with pines.
void NorthernLights(Picture& p) {
    Sky(p, {{0, 0x02050F}, {0.8f, 0x0B1A33}, {1, 0x183050}}, 380);
    Stars(p, 31, 380);
    for (int band = 0; band < 2; ++band) {
        const float base = 150 + band * 60;
        const Rgb low = Hex(band == 0 ? 0x40FF9A : 0x60E0C0);
        p.Glow(low, [=](float x, float y) {
            const float curve = base + 45 * std::sin(x / 110 + band * 2.0f) + 30 * (Fbm(x / 90, band, 40) - 0.5f);
            const float above = curve - y;  // the curtain hangs upward from its lower edge
            if (above < -6) return 0.0f;
            const float rays = 0.55f + 0.45f * Fbm(x / 6, band * 3.0f, 41, 3);
            const float edge = Smooth(-6, 4, above);
            return edge * std::exp(-std::max(0.0f, above) / 70) * rays * (band == 0 ? 0.9f : 0.55f);
        });
        p.Glow(Hex(0x9A50E0), [=](float x, float y) {
            const float curve = base + 45 * std::sin(x / 110 + band * 2.0f) - 70;
            return 0.25f * std::exp(-std::pow((y - curve) / 40, 2.0f)) * Fbm(x / 40, 7, 42, 3);
        });
    }
    Ridge(p, Hex(0xC8D6E8), NoisyRidge(400, 40, 200, 50));
    Ridge(p, Hex(0xE8F0F8), NoisyRidge(440, 20, 120, 51));
    for (int i = 0; i < 14; ++i) {  // pines on the far slope
        const float tx = 20 + i * 46 + 20 * Hash(i, 0, 52);
        const float ground = NoisyRidge(400, 40, 200, 50)(tx) + 4;
        const float h = 40 + 50 * Hash(i, 1, 52);
        p.Paint(Hex(0x0C1A24), [=](float x, float y) {
            if (y > ground || y < ground - h) return 0.0f;
            const float half = (y - (ground - h)) / h * h * 0.22f;
            const float jag = std::fmod(y - (ground - h), 10.0f) / 10.0f * 4;
            return half + jag - std::fabs(x - tx) + 0.5f;
        });
    }
}

// 4: dunes at sunset, their lit sides warm and their shadows violet.
void Dunes(Picture& p) {
    Sky(p, {{0, 0x3A4C8C}, {0.6f, 0xE0A080}, {1, 0xFFD9A0}}, 260);
    Disc(p, 470, 215, 26, Hex(0xFFF0C0), 1.2f);
    for (int i = 0; i < 4; ++i) {
        const float base = 250 + i * 60, amp = 35 + i * 10, scale = 140 + i * 40;
        const int seed = 60 + i;
        const auto ridge = [=](float x) {
            return base - amp * std::sin(x / scale + i * 1.7f) - 12 * (Fbm(x / 80, 0, seed, 3) - 0.5f);
        };
        const Rgb lit = Mix(Hex(0xF2B070), Hex(0xD88850), i / 3.0f);
        const Rgb shade = Mix(Hex(0x9C6A8C), Hex(0x6A3E5C), i / 3.0f);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const float fx = x + 0.5f, top = ridge(fx);
                const float a = Clamp01(y + 0.5f - top + 0.5f);
                if (a <= 0) continue;
                // The sun is to the right: the side that faces it is lit. Only the dune's long
                // wave decides, so the shading has no streaks from the noise; the border
                // between light and shadow slants down from the crest.
                const float facing = -std::cos((fx - (y - top) * 0.8f) / scale + i * 1.7f);
                const float light = Smooth(-0.1f, 0.15f, facing) * (1 - Smooth(0, 140, y - top) * 0.4f);
                Rgb c = Mix(shade, lit, light);
                c = Mix(c, Hex(0xFFD9A0), 0.35f * (1 - i / 3.0f));  // haze with distance
                p.At(x, y) = Mix(p.At(x, y), c, a);
            }
    }
}

// 5: wooded hills at dawn, mist between the rows of trees.
void MistyForest(Picture& p) {
    Sky(p, {{0, 0x8FA8C8}, {0.7f, 0xE8D8D0}, {1, 0xF8E8D8}}, 300);
    Disc(p, 160, 150, 30, Hex(0xFFF6E0), 0.8f);
    const std::uint32_t layers[] = {0xA0B0BC, 0x7C909E, 0x56707E, 0x34505C, 0x18303A};
    for (int i = 0; i < 5; ++i) {
        const auto hill = NoisyRidge(230 + i * 55, 40, 220 - i * 20, 70 + i);
        const float treeHeight = 14 + i * 9, spacing = 8 + i * 5;
        Ridge(p, Hex(layers[i]), [=](float x) {
            const float cell = std::floor(x / spacing);
            const float centre = (cell + 0.5f) * spacing;
            const float h = treeHeight * (0.6f + 0.4f * Hash(static_cast<int>(cell), i, 75));
            const float spike = h * (1 - std::fabs(x - centre) / (spacing * 0.5f));
            return hill(x) - std::max(0.0f, spike);
        });
        p.Glow(Hex(0xF0E8E4), [=](float x, float y) {  // mist in the valley below this row
            const float ground = hill(x) + 25;
            return 0.35f * std::exp(-std::pow((y - ground) / 22, 2.0f)) * (0.6f + 0.4f * Fbm(x / 70, y / 20, 76 + i, 3));
        });
    }
}

// 6: the Milky Way above a lone tree on a hill.
void MilkyWay(Picture& p) {
    Sky(p, {{0, 0x05040E}, {0.8f, 0x140F2A}, {1, 0x2A2040}}, 420);
    p.Glow(Hex(0x8A7AC0), [](float x, float y) {
        const float across = (y - (420 - x * 0.55f)) / 70;  // a band rising to the right
        const float cloud = Fbm(x / 60, y / 60, 80, 6);
        return std::exp(-across * across) * (0.25f + 0.75f * cloud) * 0.55f;
    });
    p.Paint(Hex(0x05040E), [](float x, float y) {  // dark lanes in the band
        const float across = (y - (425 - x * 0.55f)) / 30;
        return std::exp(-across * across) * Smooth(0.55f, 0.8f, Fbm(x / 70, y / 22, 81, 4)) * 0.45f;
    });
    Stars(p, 82, 430, 9);
    Ridge(p, Hex(0x0A0812), [](float x) { return 430 - 70 * std::exp(-std::pow((x - 420) / 160, 2.0f)); });
    // The tree: a trunk and a round crown of noisy edge.
    p.Paint(Hex(0x0A0812), [](float x, float y) {
        const float trunk = 5 - std::fabs(x - 420) + (y - 300) * 0.03f;
        return y > 300 && y < 370 ? trunk : 0.0f;
    });
    p.Paint(Hex(0x0A0812), [](float x, float y) {
        const float d = std::hypot((x - 420) / 1.2f, y - 280);
        return 52 + 14 * (Fbm(x / 10, y / 10, 83, 3) - 0.5f) - d;
    });
}

// 7: under the sea: sunbeams from above, bubbles, swaying weed on the sand.
void UnderTheSea(Picture& p) {
    Sky(p, {{0, 0x3FA8D0}, {0.5f, 0x136A96}, {1, 0x062848}}, kHeight);
    p.Glow(Hex(0xBFEFFF), [](float x, float y) {
        const float angle = std::atan2(x - 380, y + 200);
        const float beams = Smooth(0.55f, 0.95f, Noise(angle * 18, 0.5f, 90));
        return beams * 0.35f * (1 - y / kHeight);
    });
    Ridge(p, Hex(0xC8B68A), [](float x) { return 420 - 18 * std::sin(x / 90) - 10 * Fbm(x / 50, 0, 91, 3); });
    p.Paint(Hex(0xA89468), [](float x, float y) {  // ripples in the sand
        return y > 420 ? 0.5f * Smooth(0.6f, 0.9f, std::sin(x / 9 + y / 3 + 4 * Fbm(x / 40, y / 20, 92, 2)) * 0.5f + 0.5f) : 0.0f;
    });
    for (int i = 0; i < 9; ++i) {  // weed
        const float root = 30 + i * 70 + 30 * Hash(i, 0, 93), height = 80 + 90 * Hash(i, 1, 93);
        const Rgb colour = Mix(Hex(0x1E5A3A), Hex(0x2E7A4A), Hash(i, 2, 93));
        p.Paint(colour, [=](float x, float y) {
            const float up = 425 - y;
            if (up < 0 || up > height) return 0.0f;
            const float centre = root + 14 * std::sin(up / 30 + i);
            const float half = 6 * (1 - up / height) + 1;
            return half - std::fabs(x - centre) + 0.5f;
        });
    }
    for (int i = 0; i < 28; ++i) {  // bubbles: thin bright rings
        const float bx = 120 + 420 * Hash(i, 0, 94), by = 40 + 340 * Hash(i, 1, 94);
        const float r = 2 + 7 * Hash(i, 2, 94) * Hash(i, 3, 94);
        p.Glow(Hex(0xE0FAFF), [=](float x, float y) {
            const float d = std::hypot(x - bx, y - by);
            return 0.7f * Clamp01(1.2f - std::fabs(d - r));
        });
    }
}

// 8: rows of lavender running to the horizon under a twilight sky.
void LavenderField(Picture& p) {
    const float horizon = 250, vanishX = 330;
    Sky(p, {{0, 0x2A2A6A}, {0.6f, 0xB07AB0}, {1, 0xF6C7A0}}, horizon);
    Stars(p, 100, 120, 18);
    Disc(p, 520, 60, 14, Hex(0xFFF4D8), 0.6f);  // the evening star
    p.Paint(Hex(0x2E3A2A), [=](float, float y) { return y - horizon + 0.5f; });
    for (int y = static_cast<int>(horizon); y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const float depth = (y + 0.5f - horizon) / (kHeight - horizon);  // 0 far, 1 near
            const float across = (x + 0.5f - vanishX) / std::max(depth, 0.02f);
            const float row = 0.5f + 0.5f * std::cos(across / 40 * kPi);
            const float bloom = Smooth(0.35f, 0.8f, row) * (0.7f + 0.3f * Noise(x / (2 + 8 * depth), y / (2 + 6 * depth), 101));
            Rgb c = Mix(Hex(0x2E3A2A), Mix(Hex(0x6A4A9C), Hex(0x9A78D0), Noise(x / 6.0f, y / 6.0f, 102)), bloom);
            c = Mix(c, Hex(0xC09AB8), 0.5f * (1 - Smooth(0, 0.5f, depth)));  // haze far off
            p.At(x, y) = c;
        }
    // A lone tree on the horizon.
    p.Paint(Hex(0x1A1A2A), [=](float x, float y) {
        const float d = std::hypot((x - 140) / 1.3f, y - (horizon - 22));
        const float crown = 18 + 5 * (Fbm(x / 6, y / 6, 103, 3) - 0.5f) - d;
        const float trunk = (y > horizon - 10 && y < horizon + 2) ? 2.5f - std::fabs(x - 140) : -1;
        return std::max(crown, trunk);
    });
}

// 9: paper lanterns rising over a still lake, mirrored in it.
void Lanterns(Picture& p) {
    const float shore = 330;
    Sky(p, {{0, 0x0C0A24}, {0.7f, 0x2C1A48}, {1, 0x5A3050}}, shore);
    Stars(p, 110, shore - 40, 16);
    Ridge(p, Hex(0x120C1C), NoisyRidge(shore - 4, 18, 120, 111));
    struct Lantern {
        float x, y, size;
    };
    std::vector<Lantern> lanterns;
    for (int i = 0; i < 26; ++i) {
        const float far = Hash(i, 0, 112);  // 0 near, 1 far: smaller and higher
        lanterns.push_back({30 + 580 * Hash(i, 1, 112), 40 + 230 * far + 30 * Hash(i, 2, 112), 16 - 11 * far});
    }
    for (const Lantern& l : lanterns) {
        p.Glow(Hex(0xFF9A3C), [=](float x, float y) {
            return 0.5f * std::exp(-std::hypot(x - l.x, y - l.y) / (l.size * 1.4f));
        });
        p.Paint(Hex(0xFFD080), [=](float x, float y) {
            const float dx = std::fabs(x - l.x), dy = y - l.y;
            const float half = l.size * (0.42f + 0.12f * (dy / l.size + 0.5f));
            return std::min(half - dx, l.size * 0.6f - std::fabs(dy)) + 0.5f;
        });
    }
    // The lake mirrors what is above the shore, darker and rippled.
    for (int y = static_cast<int>(shore); y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const float ripple = 3 * std::sin(y * 0.9f + 6 * Noise(x / 40.0f, y / 4.0f, 113));
            const int sx = std::min(kWidth - 1, std::max(0, static_cast<int>(x + ripple)));
            const int sy = std::max(0, static_cast<int>(2 * shore - y - 1));
            p.At(x, y) = Mix(Scale(p.At(sx, sy), 0.6f), Hex(0x0A0818), 0.25f);
        }
    p.Paint(Hex(0x120C1C), [=](float, float y) { return 1.5f - std::fabs(y - shore); });
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: drowsel_pictures <output folder>\n");
        return 2;
    }
    void (*const scenes[9])(Picture&) = {MoonOverTheSea, DuskMountains, NorthernLights,
                                         Dunes,          MistyForest,   MilkyWay,
                                         UnderTheSea,    LavenderField, Lanterns};
    for (int i = 0; i < 9; ++i) {
        Picture picture;
        scenes[i](picture);
        const std::string path = std::string(argv[1]) + "/" + std::to_string(i + 1) + ".ppm";
        if (!picture.WritePpm(path, i)) {
            std::fprintf(stderr, "drowsel_pictures: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
