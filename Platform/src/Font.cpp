/*
 * Looks up installed faces through fontconfig and turns them into `Font` values, or into an empty
 * optional when nothing fits. Both lookups build a pattern from a name, list the matching faces
 * with just the properties needed, and judge weight and slant through `reaches`. Owning pointers
 * free fontconfig's objects on each way out.
 */
#include "Platform/Font.h"

#include <fontconfig/fontconfig.h>
#include <memory>

namespace Platform {

namespace {

struct PatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
struct ObjectSetDeleter {
    void operator()(FcObjectSet* set) const { FcObjectSetDestroy(set); }
};
struct FontSetDeleter {
    void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};

// Whether a face property (a number, or a range for variable faces) reaches `threshold`, or stays
// below it when `wanted` is false.
bool reaches(const FcPattern* face, const char* object, double threshold, bool wanted)
{
    FcValue value;
    // A missing property counts as below the threshold: such a face fits a non-bold request and
    // fails a bold one.
    if (FcPatternGet(face, object, 0, &value) != FcResultMatch)
        return !wanted;
    double low = 0, high = 0;
    switch (value.type) {
    case FcTypeInteger: low = high = value.u.i; break;
    case FcTypeDouble: low = high = value.u.d; break;
    case FcTypeRange:
        if (!FcRangeGetDouble(value.u.r, &low, &high))
            return false;
        break;
    default: return false;
    }
    // A variable face may pass both ways: with weights 80 to 210 and a threshold of 200, 210
    // reaches it and 80 stays below.
    return wanted ? high >= threshold : low < threshold;
}

}

std::optional<Font> Font::withSymbolicTraits(unsigned traits) const
{
    if (!FcInit())
        return std::nullopt;
    std::unique_ptr<FcPattern, PatternDeleter> pattern(FcPatternCreate());
    if (!pattern || familyName.empty())
        return std::nullopt;
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(familyName.c_str()));
    // Listed faces carry only the properties named here; `reaches` would take one left out as
    // missing.
    std::unique_ptr<FcObjectSet, ObjectSetDeleter> objects(FcObjectSetBuild(FC_WEIGHT, FC_SLANT, nullptr));
    std::unique_ptr<FcFontSet, FontSetDeleter> faces(FcFontList(nullptr, pattern.get(), objects.get()));
    if (!faces)
        return std::nullopt;
    bool italic = traits & italicTrait, bold = traits & boldTrait;
    for (int i = 0; i < faces->nfont; ++i) {
        const FcPattern* face = faces->fonts[i];
        // One face has to pass both tests: a family with a bold and an italic but no bold italic
        // gives nothing when both are asked for.
        if (reaches(face, FC_WEIGHT, FC_WEIGHT_BOLD, bold) && reaches(face, FC_SLANT, FC_SLANT_ITALIC, italic))
            return Font { familyName, pointSize, traits & (italicTrait | boldTrait) };
    }
    return std::nullopt;
}

std::optional<Font> Font::named(std::string_view name, double pointSize)
{
    // Names hold no NUL; one that does would name something else in fontconfig's C strings.
    if (name.empty() || name.find('\0') != std::string_view::npos || !FcInit())
        return std::nullopt;
    std::string text(name);
    // The first kind of name that matches wins, so a PostScript name goes before an equal family
    // name.
    for (const char* object : { FC_POSTSCRIPT_NAME, FC_FULLNAME, FC_FAMILY }) {
        std::unique_ptr<FcPattern, PatternDeleter> pattern(FcPatternCreate());
        if (!pattern)
            return std::nullopt;
        FcPatternAddString(pattern.get(), object, reinterpret_cast<const FcChar8*>(text.c_str()));
        std::unique_ptr<FcObjectSet, ObjectSetDeleter> objects(FcObjectSetBuild(FC_FAMILY, FC_WEIGHT, FC_SLANT, nullptr));
        std::unique_ptr<FcFontSet, FontSetDeleter> faces(FcFontList(nullptr, pattern.get(), objects.get()));
        if (!faces || faces->nfont == 0)
            continue;
        // A trait is set only if the face cannot also do without it: a variable face spanning
        // regular and bold counts as not bold.
        auto traitsOf = [](const FcPattern* face) {
            unsigned traits = 0;
            if (reaches(face, FC_WEIGHT, FC_WEIGHT_BOLD, true) && !reaches(face, FC_WEIGHT, FC_WEIGHT_BOLD, false))
                traits |= boldTrait;
            if (reaches(face, FC_SLANT, FC_SLANT_ITALIC, true) && !reaches(face, FC_SLANT, FC_SLANT_ITALIC, false))
                traits |= italicTrait;
            return traits;
        };
        // A family name stands for its regular face; fontconfig lists faces in no fixed order.
        const FcPattern* chosen = faces->fonts[0];
        // If each face has a trait, the first one listed stays chosen.
        for (int i = 0; i < faces->nfont; ++i) {
            if (traitsOf(faces->fonts[i]) == 0) {
                chosen = faces->fonts[i];
                break;
            }
        }
        FcChar8* family = nullptr;
        // The string belongs to a pattern in `faces`, so it is valid only while that set lives.
        if (FcPatternGetString(chosen, FC_FAMILY, 0, &family) != FcResultMatch || !family)
            continue;
        return Font { reinterpret_cast<const char*>(family), pointSize, traitsOf(chosen) };
    }
    return std::nullopt;
}

}
