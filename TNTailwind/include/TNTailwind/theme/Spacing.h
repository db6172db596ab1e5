#pragma once

#include "TNTailwind/theme/ThemeItem.h"

#include <Platform/Forward.h>
#include <Platform/PassthroughSubject.h>

namespace TNTailwind {

/// One named length of the theme's spacing scale, in rem. A negated twin shares its source's id and shows a
/// leading minus; the sign lives only in `negated`.
class Spacing final : public ThemeItem, public std::enable_shared_from_this<Spacing> {
    struct Key {
        explicit Key() = default;
    };

public:
    explicit Spacing(Key);
    Spacing(std::string name, double remValue);
    /// A copy with a fresh id and subject; `negated` is false whatever the source's flag.
    Spacing(const Spacing& spacing, RetainingName retainingName);
    /// The negated twin: same id, name and length, `negated` true (set, never toggled).
    static std::shared_ptr<Spacing> negating(const Spacing& spacing);

    /// Every key optional: a missing id gives a fresh one, a missing name "No name", a missing length 1.
    /// Throws Platform::DecodingError for a value of the wrong type.
    static std::shared_ptr<Spacing> decode(const Platform::Decoder& decoder);
    /// "id", "name", "remValue", always.
    void encode(Platform::Encoder& encoder) const;

    /// A new list of the 35 canonical steps "0" to "96" with their fixed ids.
    static std::vector<std::shared_ptr<Spacing>> canonicalScale();
    static StandardNames& standardNames();

    std::string id;
    ItemField<std::string> name { *this, "" };
    ItemField<double> remValue { *this, 1.0 };
    bool negated = false;
    Platform::PassthroughSubject<std::shared_ptr<Spacing>> spacingChanged;

    /// The name, with "-" in front when negated.
    std::string displayName() const;
    /// The name when standard (exact comparison), else the id; "-" in front when negated.
    std::string standardizedName() const;
    /// "DEFAULT" for "default" in any case, a standard name unchanged, else safeFilename lower-cased.
    std::string tailwindName() const;
    std::int64_t pixelValue() const;

    friend bool operator==(const Spacing& a, const Spacing& b) { return a.id == b.id; }

private:
    void fieldDidChange(const void* field) override;
};

}

template <>
struct std::hash<TNTailwind::Spacing> {
    std::size_t operator()(const TNTailwind::Spacing& item) const noexcept { return std::hash<std::string>()(item.id); }
};
