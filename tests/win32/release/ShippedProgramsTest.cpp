// The programs as shipped carry the project's version and their own icons. The zip's
// check (check_zip.sh) runs this suite on the programs it unpacked (--lumora=, --drowsel=);
// without those arguments it looks at the programs of the build.
#include <gtest/gtest.h>

#include <cstdio>

#include "Driver.h"
#include "ResourcesCheck.h"

namespace {

struct Shipped {
    std::string name;
    std::string path;
    std::string icon;
};

}  // namespace

TEST(ShippedPrograms, CarryTheVersionAndTheirOwnIcons) {
    unsigned major = 0, minor = 0, patch = 0;
    ASSERT_EQ(std::sscanf(LUMORA_VERSION, "%u.%u.%u", &major, &minor, &patch), 3) << LUMORA_VERSION;
    const Shipped programs[] = {
        {"Lumora", driver::LumoraPath(), driver::WindowsPath(LUMORA_ICON_FILE)},
        {"Drowsel", driver::DrowselPath(), driver::WindowsPath(DROWSEL_ICON_FILE)},
    };
    for (const Shipped& program : programs) {
        SCOPED_TRACE(program.path);
        std::string error;
        const auto version = release::ReadVersion(program.path, error);
        ASSERT_TRUE(version) << error;
        EXPECT_EQ(version->major, major);
        EXPECT_EQ(version->minor, minor);
        EXPECT_EQ(version->patch, patch);
        EXPECT_EQ(version->build, 0u);
        EXPECT_EQ(version->fileVersion, LUMORA_VERSION);
        EXPECT_EQ(version->productVersion, LUMORA_VERSION);
        EXPECT_EQ(version->productName, program.name);
        EXPECT_EQ(release::CompareIcon(program.path, program.icon), "");
    }
}
