// The main of a fuzz target's replay program (native builds, fuzz/CMakeLists.txt): runs the
// target's LLVMFuzzerTestOneInput once over each input, as libFuzzer runs a file it is
// given. Each argument is a file or a directory, whose files (not its subdirectories) are
// run in name order. A fault in the target ends the program as under libFuzzer; an argument
// that cannot be read, or no input at all, is a failure too, so that a test never passes
// on nothing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
// Optional in a target, as under libFuzzer.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

namespace fs = std::filesystem;

// Appends the files <argument> names to <inputs>; false when it names nothing readable.
bool Collect(const fs::path& argument, std::vector<fs::path>& inputs) {
    std::error_code error;
    if (fs::is_directory(argument, error)) {
        std::vector<fs::path> files;
        for (const fs::directory_entry& entry : fs::directory_iterator(argument, error)) {
            if (entry.is_regular_file(error)) files.push_back(entry.path());
        }
        if (error) return false;
        std::sort(files.begin(), files.end());
        inputs.insert(inputs.end(), files.begin(), files.end());
        return true;
    }
    if (!fs::is_regular_file(argument, error)) return false;
    inputs.push_back(argument);
    return true;
}

// The bytes of <file> in a block of exactly their size, so that reading past the end is
// caught; false when the file cannot be read.
bool Read(const fs::path& file, std::unique_ptr<std::uint8_t[]>& data, std::size_t& size) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return false;
    size = bytes.size();
    data.reset(new std::uint8_t[size]);
    std::copy(bytes.begin(), bytes.end(), data.get());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        if (!Collect(argv[i], inputs)) {
            std::fprintf(stderr, "replay: cannot read %s\n", argv[i]);
            return 2;
        }
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "replay: no input to run (usage: %s FILE_OR_DIRECTORY...)\n", argv[0]);
        return 2;
    }
    for (const fs::path& input : inputs) {
        std::unique_ptr<std::uint8_t[]> data;
        std::size_t size = 0;
        if (!Read(input, data, size)) {
            std::fprintf(stderr, "replay: cannot read %s\n", input.c_str());
            return 2;
        }
        std::fprintf(stderr, "Running: %s (%zu bytes)\n", input.c_str(), size);
        LLVMFuzzerTestOneInput(data.get(), size);
    }
    std::fprintf(stderr, "replay: %zu inputs ran\n", inputs.size());
    return 0;
}
