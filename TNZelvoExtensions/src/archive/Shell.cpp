/*
 * Builds icns files from icon set folders and packs or unpacks ZIP archives, turning exceptions
 * into a status for the caller. Each public method runs its work through attempt(), which returns
 * a default Status when the work ends normally and otherwise hands the error text to failure().
 * The icns format is written here by writeIcns(), while the ZIP work goes to ZipArchive.
 */
#include "TNZelvoExtensions/Shell.h"

#include "TNZelvoExtensions/ZipArchive.h"

#include "files/FileContents.h"

#include <Platform/Diagnostics.h>
#include <Platform/Data.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace TNZelvoExtensions {

namespace {

namespace fs = std::filesystem;

Shell::Status failure(const std::string& reason)
{
    Platform::printLine("Unexpected error:" + reason);
    return { false, reason };
}

// Catches only what derives from std::exception; anything else the work throws passes on to the
// caller.
template <class Work>
Shell::Status attempt(Work work)
{
    try {
        work();
        return {};
    } catch (const std::exception& error) {
        return failure(error.what());
    }
}

// The icon types that hold PNG data, by the image's name in an icon set.
struct IconSlot {
    const char* file;
    const char* type;
    std::uint32_t pixels;
};
constexpr std::array<IconSlot, 11> iconSlots { {
    { "icon_16x16.png", "icp4", 16 },
    { "icon_16x16@2x.png", "ic11", 32 },
    { "icon_32x32.png", "icp5", 32 },
    { "icon_32x32@2x.png", "ic12", 64 },
    { "icon_64x64.png", "icp6", 64 },
    { "icon_128x128.png", "ic07", 128 },
    { "icon_128x128@2x.png", "ic13", 256 },
    { "icon_256x256.png", "ic08", 256 },
    { "icon_256x256@2x.png", "ic14", 512 },
    { "icon_512x512.png", "ic09", 512 },
    { "icon_512x512@2x.png", "ic10", 1024 },
} };

// Each byte is widened before its shift, since a byte of 0x80 or more shifted left by 24 would not
// fit a signed int. The bytes 00 00 04 00 give 1024.
std::uint32_t bigEndian32(const Platform::Data& data, size_t offset)
{
    return (std::uint32_t(data[offset]) << 24) | (std::uint32_t(data[offset + 1]) << 16) | (std::uint32_t(data[offset + 2]) << 8)
        | std::uint32_t(data[offset + 3]);
}

void appendBigEndian32(Platform::Data& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// Checks the PNG signature and that the image header gives the slot's square size.
void checkPNG(const Platform::Data& png, const IconSlot& slot)
{
    static constexpr std::uint8_t signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    // 24 bytes reach to the end of the height: 8 of signature, 4 of chunk length, 4 of chunk name,
    // then width at 16 and height at 20. The size is tested first so that the reads after it stay
    // inside the data.
    if (png.size() < 24 || !std::equal(std::begin(signature), std::end(signature), png.begin())
        || !std::equal(png.begin() + 12, png.begin() + 16, "IHDR"))
        throw std::runtime_error(std::string(slot.file) + " is no PNG image");
    std::uint32_t width = bigEndian32(png, 16), height = bigEndian32(png, 20);
    if (width != slot.pixels || height != slot.pixels)
        throw std::runtime_error(std::string(slot.file) + " is " + std::to_string(width) + "x" + std::to_string(height) + " pixels, not "
            + std::to_string(slot.pixels) + "x" + std::to_string(slot.pixels));
}

void writeIcns(const fs::path& iconset)
{
    if (!fs::is_directory(iconset))
        throw std::runtime_error(iconset.native() + " is no icon set folder");
    Platform::Data icns { 'i', 'c', 'n', 's', 0, 0, 0, 0 };
    int images = 0;
    for (const auto& slot : iconSlots) {
        auto file = iconset / slot.file;
        if (!fs::exists(file))
            continue;
        Platform::Data png = readFileContents(file.native());
        checkPNG(png, slot);
        icns.insert(icns.end(), slot.type, slot.type + 4);
        // The length counts the 8 bytes of type and length as well: a 100-byte PNG is stored with
        // 108 and, as the only image, makes a file of 116 bytes.
        appendBigEndian32(icns, static_cast<std::uint32_t>(png.size() + 8));
        icns.insert(icns.end(), png.begin(), png.end());
        ++images;
    }
    if (images == 0)
        throw std::runtime_error(iconset.native() + " holds no icon images");
    Platform::Data size;
    appendBigEndian32(size, static_cast<std::uint32_t>(icns.size()));
    // Fills the four zero bytes left after "icns", as the total is known only once the images are
    // in.
    std::copy(size.begin(), size.end(), icns.begin() + 4);

    auto target = iconset.parent_path() / (iconset.stem().native() + ".icns");
    auto temporary = target;
    // The temporary file lies in the target's folder, so the rename stays on one file system and
    // readers never see a half-written icns. The process id keeps two processes from sharing the
    // name.
    temporary += ".partial-" + std::to_string(getpid());
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(icns.data()), static_cast<std::streamsize>(icns.size()));
    out.close();
    std::error_code error;
    // The stream still carries a failure from opening, writing or closing, and then the rename is
    // not tried. The comma yields the rename's error code.
    if (!out || (fs::rename(temporary, target, error), error)) {
        fs::remove(temporary, error);
        throw std::runtime_error("cannot write " + target.native());
    }
}

}

Shell::Status Shell::createIcnsFromIconset(const Platform::URL& iconset)
{
    return attempt([&] { writeIcns(iconset.fileSystemPath()); });
}

Shell::Status Shell::archiveURL(const Platform::URL& item, const Platform::URL& archive)
{
    return attempt([&] { ZipArchive::archive(item, archive); });
}

Shell::Status Shell::unarchiveURL(const Platform::URL& archive)
{
    return attempt([&] { ZipArchive::extract(archive, archive.deletingLastPathComponent()); });
}

}
