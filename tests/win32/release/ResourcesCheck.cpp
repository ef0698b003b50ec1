// Reads version resources with the version API and icon groups with the resource API,
// from the program loaded as a data file (it is never run).
#include "ResourcesCheck.h"

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "win32/platform/Scoped.h"
#include "win32/platform/Utf8.h"

namespace release {

namespace {

// LoadLibraryExW reports failure with null, so null stands for no module here, and FreeLibrary
// balances a load that worked.
struct ModuleTraits {
    static HMODULE Invalid() { return nullptr; }
    static void Release(HMODULE h) { FreeLibrary(h); }
};
using ScopedModule = win32::Scoped<HMODULE, ModuleTraits>;

// A value of the string table of the first language the block names.
std::string StringValue(const std::vector<BYTE>& block, const wchar_t* name) {
    // The block lists its languages as pairs of 16-bit values. The pointer is set to the first
    // pair inside block, so there is nothing to free.
    struct Translation {
        WORD language, codePage;
    }* translation = nullptr;
    UINT size = 0;
    // For this query size counts bytes, so anything below the 4 bytes of one pair means that no
    // language is named.
    if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                        &size) ||
        size < sizeof *translation)
        return "";
    wchar_t table[16];
    // String tables are named by eight hex digits, language first: 0x0409 with code page 0x04B0
    // gives "040904b0", which fits the 16 characters with its terminator.
    swprintf(table, 16, L"%04x%04x", translation->language, translation->codePage);
    const std::wstring query = std::wstring(L"\\StringFileInfo\\") + table + L"\\" + name;
    void* value = nullptr;
    UINT length = 0;
    // A missing string and an empty one both come back as "", so callers cannot tell them apart.
    // The value found points into block, which has to outlive its use here.
    if (!VerQueryValueW(block.data(), query.c_str(), &value, &length) || length == 0) return "";
    return win32::Narrow(static_cast<const wchar_t*>(value));
}

// One picture of an .ico file. CompareIcon matches by data alone, the encoded bytes as they stand
// in the file.
struct Image {
    int width = 0, height = 0;
    std::vector<BYTE> data;
};

// An .ico file: its directory, then the images at the offsets it gives.
bool ReadIcoFile(const std::string& path, std::vector<Image>& images, std::string& error) {
    std::ifstream in(std::filesystem::path(win32::Widen(path)), std::ios::binary);
    const std::vector<BYTE> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The directory header takes 6 bytes. A file that could not be opened reads as empty and ends
    // here too.
    if (file.size() < 6) {
        error = "cannot read " + path;
        return false;
    }
    // The image count is little-endian at offset 4: bytes 03 00 give 3.
    const unsigned count = file[4] | (file[5] << 8);
    for (unsigned i = 0; i < count; ++i) {
        // Entries of 16 bytes follow the header, so entry 2 starts at 6 + 32 = 38. Its data size
        // lies at +8 and its data offset at +12.
        const size_t entry = 6 + 16 * i;
        // Leaving the loop early makes images shorter than count, which the check after the loop
        // turns into the error.
        if (entry + 16 > file.size()) break;
        std::uint32_t bytes = 0, offset = 0;
        std::memcpy(&bytes, &file[entry + 8], 4);
        std::memcpy(&offset, &file[entry + 12], 4);
        if (offset + static_cast<size_t>(bytes) > file.size()) break;
        Image image;
        // One byte cannot hold 256, so the format stores that size as 0.
        image.width = file[entry] ? file[entry] : 256;
        image.height = file[entry + 1] ? file[entry + 1] : 256;
        image.data.assign(file.begin() + offset, file.begin() + offset + bytes);
        images.push_back(std::move(image));
    }
    if (images.size() != count || count == 0) {
        error = path + " is no well-formed icon file";
        return false;
    }
    return true;
}

// Called by EnumResourceNamesW for CompareIcon, which passes the address of its group pointer as
// param.
BOOL CALLBACK FirstName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR param) {
    *reinterpret_cast<LPWSTR*>(param) = name;  // numeric ids only: no string copy needed
    // Stops at the first name. EnumResourceNamesW then returns FALSE as it does on an error, so
    // CompareIcon tests the pointer and not the result.
    return FALSE;
}

// Copies a resource out of the module. A missing or unreadable one gives an empty vector, which
// callers must allow for.
std::vector<BYTE> Resource(HMODULE module, LPCWSTR name, LPCWSTR type) {
    HRSRC found = FindResourceW(module, name, type);
    if (!found) return {};
    HGLOBAL loaded = LoadResource(module, found);
    // The locked memory belongs to the module and needs no unlocking or freeing, but it is gone
    // once the module is released.
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data) return {};
    const auto* bytes = static_cast<const BYTE*>(data);
    return std::vector<BYTE>(bytes, bytes + SizeofResource(module, found));
}

}  // namespace

std::optional<VersionInfo> ReadVersion(const std::string& path, std::string& error) {
    const std::wstring file = win32::Widen(path);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
    std::vector<BYTE> block(size);
    // The size is tested first, so an empty block is never handed to the call. Everything queried
    // below points into this block.
    if (size == 0 || !GetFileVersionInfoW(file.c_str(), 0, size, block.data())) {
        error = path + " has no version information (error " + std::to_string(GetLastError()) + ")";
        return std::nullopt;
    }
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The query "\" asks for the root, the fixed binary part that is the same for every language.
    if (!VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) ||
        length < sizeof *fixed) {
        error = path + " has no fixed version";
        return std::nullopt;
    }
    VersionInfo info;
    info.major = HIWORD(fixed->dwFileVersionMS);
    info.minor = LOWORD(fixed->dwFileVersionMS);
    info.patch = HIWORD(fixed->dwFileVersionLS);
    info.build = LOWORD(fixed->dwFileVersionLS);
    // A missing string leaves its field empty and does not fail the read, unlike a missing fixed
    // version.
    info.fileVersion = StringValue(block, L"FileVersion");
    info.productVersion = StringValue(block, L"ProductVersion");
    info.productName = StringValue(block, L"ProductName");
    return info;
}

std::string CompareIcon(const std::string& program, const std::string& icoFile) {
    std::vector<Image> expected;
    std::string error;
    if (!ReadIcoFile(icoFile, expected, error)) return error;

    // Loaded as data, the module runs no entry point and resolves no imports, yet the resource
    // functions accept its handle.
    ScopedModule module(LoadLibraryExW(win32::Widen(program).c_str(), nullptr,
                                       LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
    if (!module) return "cannot open " + program + " (error " + std::to_string(GetLastError()) + ")";
    LPWSTR group = nullptr;
    EnumResourceNamesW(module.Get(), RT_GROUP_ICON, FirstName, reinterpret_cast<LONG_PTR>(&group));
    if (!group) return program + " has no icon";
    const std::vector<BYTE> directory = Resource(module.Get(), group, RT_GROUP_ICON);
    if (directory.size() < 6) return program + ": its icon group cannot be read";

    // The group's entries (14 bytes each) name RT_ICON resources by id.
    const unsigned count = directory[4] | (directory[5] << 8);
    // With equal counts, giving each group entry its own partner among the expected images is
    // enough to prove both sets the same.
    if (count != expected.size())
        return program + "'s icon has " + std::to_string(count) + " images, " + icoFile + " has " +
               std::to_string(expected.size());
    // An expected image can be used once only, so a picture that occurs twice in the group must
    // occur twice in the .ico file as well.
    std::vector<bool> matched(expected.size(), false);
    for (unsigned i = 0; i < count; ++i) {
        const size_t entry = 6 + 14 * i;
        if (entry + 14 > directory.size()) return program + ": its icon group is cut short";
        // The entry matches the .ico form up to byte 12, where a 16-bit resource id takes the
        // place of the 32-bit file offset. That makes it 14 bytes long and not 16.
        const WORD id = static_cast<WORD>(directory[entry + 12] | (directory[entry + 13] << 8));
        // A missing RT_ICON resource comes back empty, so it cannot match an image that has data.
        const std::vector<BYTE> image = Resource(module.Get(), MAKEINTRESOURCEW(id), RT_ICON);
        bool found = false;
        for (size_t k = 0; k < expected.size() && !found; ++k)
            if (!matched[k] && expected[k].data == image) matched[k] = found = true;
        if (!found) {
            const int width = directory[entry] ? directory[entry] : 256;
            return program + ": its " + std::to_string(width) + " px icon image is not the one in " + icoFile;
        }
    }
    return "";
}

}  // namespace release
