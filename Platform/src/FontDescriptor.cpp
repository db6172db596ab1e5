/*
 * Describes the scalable faces in a block of font data by opening each with FreeType. The first
 * face tells how many there are; each one is then read for its names, weight, width and style
 * flags, with the OS/2 classes mapped to traits through two tables. Unreadable data gives an empty
 * list.
 */
#include "Platform/FontDescriptor.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <array>
#include <memory>

namespace Platform {

namespace {

struct Library {
    FT_Library handle = nullptr;
    Library()
    {
        if (FT_Init_FreeType(&handle) != 0)
            handle = nullptr;
    }
    ~Library()
    {
        if (handle)
            FT_Done_FreeType(handle);
    }
    // A copy would close the same library a second time.
    Library(const Library&) = delete;
};

// Closing the library closes its faces too, so each `Face` has to go first; `fromData` declares
// the library before them for that reason.
struct FaceDeleter {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using Face = std::unique_ptr<FT_FaceRec_, FaceDeleter>;

// FreeType reads from the caller's bytes without copying them, so `data` must outlive the returned
// face.
Face openFace(FT_Library library, const Data& data, FT_Long index)
{
    FT_Face face = nullptr;
    if (data.empty() || FT_New_Memory_Face(library, data.data(), static_cast<FT_Long>(data.size()), index, &face) != 0)
        return nullptr;
    return Face(face);
}

FontDescriptor describe(FT_Face face)
{
    FontDescriptor descriptor;
    descriptor.familyName = face->family_name ? face->family_name : "";
    descriptor.styleName = face->style_name ? face->style_name : "";
    if (const char* name = FT_Get_Postscript_Name(face))
        descriptor.postScriptName = name;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // FreeType marks a missing OS/2 table with the version 0xFFFF.
    if (os2 && os2->version != 0xFFFF) {
        descriptor.weightTrait = FontDescriptor::weightTraitForClass(os2->usWeightClass);
        descriptor.widthTrait = FontDescriptor::widthTraitForClass(os2->usWidthClass);
        // Class 5 is the normal width and sets neither trait, as do values outside 1 to 9.
        if (os2->usWidthClass >= 6 && os2->usWidthClass <= 9)
            descriptor.symbolicTraits |= FontDescriptor::expandedTrait;
        else if (os2->usWidthClass >= 1 && os2->usWidthClass <= 4)
            descriptor.symbolicTraits |= FontDescriptor::condensedTrait;
    } else {
        // These equal the table's values for classes 700 and 400.
        descriptor.weightTrait = (face->style_flags & FT_STYLE_FLAG_BOLD) ? 0.4f : 0.0f;
    }
    if (face->style_flags & FT_STYLE_FLAG_ITALIC)
        descriptor.symbolicTraits |= FontDescriptor::italicTrait;
    if (face->style_flags & FT_STYLE_FLAG_BOLD)
        descriptor.symbolicTraits |= FontDescriptor::boldTrait;
    if (FT_IS_FIXED_WIDTH(face))
        descriptor.symbolicTraits |= FontDescriptor::monoSpaceTrait;
    descriptor.hasVariations = FT_HAS_MULTIPLE_MASTERS(face);
    return descriptor;
}

}

// Interpolates between hundreds: 450 gives row 3 and offset 50, so halfway from 0.0 to 0.2, which
// is 0.1. Classes outside 100 to 1000 take the nearest end.
float FontDescriptor::weightTraitForClass(unsigned weightClass)
{
    static constexpr std::array<float, 10> traits { -0.4f, -0.315f, -0.23f, 0.0f, 0.2f, 0.3f, 0.4f, 0.6f, 0.8f, 1.0f };
    weightClass = std::clamp(weightClass, 100u, 1000u);
    std::size_t row = weightClass / 100 - 1;
    unsigned offset = weightClass % 100;
    // Needed for 1000 too: its row is the last, and `row + 1` would lie past the end.
    if (offset == 0)
        return traits[row];
    return traits[row] + (traits[row + 1] - traits[row]) * static_cast<float>(offset) / 100.0f;
}

float FontDescriptor::widthTraitForClass(unsigned widthClass)
{
    static constexpr std::array<float, 9> traits { -0.4f, -0.3f, -0.2f, -0.1f, 0.0f, 0.1f, 0.2f, 0.3f, 0.4f };
    if (widthClass < 1 || widthClass > 9)
        return 0;
    return traits[widthClass - 1];
}

std::vector<FontDescriptor> FontDescriptor::fromData(const Data& data)
{
    std::vector<FontDescriptor> descriptors;
    // A library per call: FreeType libraries must not be shared between threads without a lock.
    Library library;
    if (!library.handle)
        return descriptors;
    Face first = openFace(library.handle, data, 0);
    if (!first)
        return descriptors;
    FT_Long count = first->num_faces;
    // Faces that fail to open or hold only bitmaps are skipped, so a position in the result need
    // not be the face's index in the data.
    for (FT_Long index = 0; index < count; ++index) {
        Face face = index == 0 ? std::move(first) : openFace(library.handle, data, index);
        if (face && FT_IS_SCALABLE(face))
            descriptors.push_back(describe(face.get()));
    }
    return descriptors;
}

}
