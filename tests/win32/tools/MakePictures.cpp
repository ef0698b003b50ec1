// make_pictures.exe <file> <width> <height> <RRGGBB> [<file> <width> <height> <RRGGBB> ...]
// Writes pictures of one colour each; the type follows each file's extension (.jpg,
// .jpeg, .gif, .bmp, .png). Exits 1 on the first one that cannot be made.
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

#include "support/PictureWriter.h"
#include "win32/platform/Utf8.h"

namespace {

bool ParseSize(const wchar_t* text, int& value) {
    wchar_t* end = nullptr;
    const long v = std::wcstol(text, &end, 10);
    if (end == text || *end != L'\0' || v <= 0 || v > 65535) return false;
    value = static_cast<int>(v);
    return true;
}

bool ParseColour(const wchar_t* text, std::uint32_t& value) {
    if (std::wcslen(text) != 6) return false;
    wchar_t* end = nullptr;
    const unsigned long v = std::wcstoul(text, &end, 16);
    if (*end != L'\0') return false;
    value = static_cast<std::uint32_t>(v);
    return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 5 || (argc - 1) % 4 != 0) {
        std::fprintf(stderr, "usage: make_pictures <file> <width> <height> <RRGGBB> [...]\n");
        return 2;
    }
    for (int i = 1; i + 3 < argc; i += 4) {
        const std::string path = win32::Narrow(argv[i], static_cast<int>(std::wcslen(argv[i])));
        int width = 0, height = 0;
        std::uint32_t colour = 0;
        testsupport::PictureType type;
        if (!testsupport::TypeFromExtension(path, type)) {
            std::fprintf(stderr, "make_pictures: %s: extension is not .jpg, .jpeg, .gif, .bmp or .png\n", path.c_str());
            return 1;
        }
        if (!ParseSize(argv[i + 1], width) || !ParseSize(argv[i + 2], height) ||
            !ParseColour(argv[i + 3], colour)) {
            std::fprintf(stderr, "make_pictures: %s: want <width> <height> (1..65535) and <RRGGBB>\n", path.c_str());
            return 1;
        }
        if (!testsupport::WriteSolid(path, type, width, height, colour)) {
            std::fprintf(stderr, "make_pictures: %s: could not write the picture\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
