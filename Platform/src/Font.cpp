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
    std::unique_ptr<FcObjectSet, ObjectSetDeleter> objects(FcObjectSetBuild(FC_WEIGHT, FC_SLANT, nullptr));
    std::unique_ptr<FcFontSet, FontSetDeleter> faces(FcFontList(nullptr, pattern.get(), objects.get()));
    if (!faces)
        return std::nullopt;
    bool italic = traits & italicTrait, bold = traits & boldTrait;
    for (int i = 0; i < faces->nfont; ++i) {
        const FcPattern* face = faces->fonts[i];
        if (reaches(face, FC_WEIGHT, FC_WEIGHT_BOLD, bold) && reaches(face, FC_SLANT, FC_SLANT_ITALIC, italic))
            return Font { familyName, pointSize, traits & (italicTrait | boldTrait) };
    }
    return std::nullopt;
}

}
