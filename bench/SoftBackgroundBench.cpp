// What the soft background costs the picture worker: a photo fitted to 1920 x 1080 and to
// 1280 x 1024 (4:3, 3:2 and a portrait), its blurred and darkened copy made over the whole
// screen, as the worker makes it after each decode.
//
//   scripts/wine-env scripts/wine-exec build/windows/bench/soft_background_bench.exe
#include <cstdint>
#include <cstdio>
#include <vector>

#include "Timing.h"
#include "media/SoftBackground.h"

int wmain() {
    const struct {
        int screenWidth, screenHeight, width, height;
    } cases[] = {{1920, 1080, 1440, 1080}, {1920, 1080, 1620, 1080}, {1920, 1080, 720, 1080},
                 {1280, 1024, 1280, 960},  {1280, 1024, 1280, 853},  {1280, 1024, 683, 1024}};
    std::printf("Soft background, made from the fitted picture over the screen:\n");
    for (const auto& c : cases) {
        std::vector<std::uint32_t> picture(static_cast<std::size_t>(c.width) * c.height);
        for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<std::uint32_t>(i * 2654435761u);
        std::vector<std::uint32_t> background(static_cast<std::size_t>(c.screenWidth) * c.screenHeight);
        char label[64];
        std::snprintf(label, sizeof label, "%dx%d over %dx%d", c.width, c.height, c.screenWidth, c.screenHeight);
        bench::Time(label, 30, [&] {
            media::MakeSoftBackground({picture.data(), c.width, c.height},
                                      {background.data(), c.screenWidth, c.screenHeight});
        });
    }
    return 0;
}
