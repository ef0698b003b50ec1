// Entry point of program_tests: GoogleTest's flags, then the paths of the programs
// under test (--lumora=, --drowsel=, --target=) when given.
#include <gtest/gtest.h>

#include "Driver.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    driver::TakeProgramArguments(argc, argv);
    return RUN_ALL_TESTS();
}
