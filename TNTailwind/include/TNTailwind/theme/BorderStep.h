#pragma once
// Border widths and border radii: twin kinds that differ only in their names, change subjects and lists of
// standard names. Both compare names in lower case; a custom step's key is its lower-cased id.

#include "TNTailwind/theme/ThemeItem.h"

#include <Platform/Forward.h>
#include <Platform/PassthroughSubject.h>

namespace TNTailwind {

template <class Self>
class BorderStep : public ThemeItem, public std::enable_shared_from_this<Self> {
protected:
    struct Key {
        explicit Key() = default;
    };

public:
    explicit BorderStep(Key);
    BorderStep(std::string name, double remValue);
    BorderStep(const Self& source, RetainingName retainingName);

    /// Every key optional: a missing id gives a fresh one, a missing name "No name", a missing length 1.
    /// Throws Platform::DecodingError for a value of the wrong type.
    static std::shared_ptr<Self> decode(const Platform::Decoder& decoder);
    /// "id", "name", "remValue", always.
    void encode(Platform::Encoder& encoder) const;

    std::string id;
    ItemField<std::string> name { *this, "" };
    ItemField<double> remValue { *this, 1.0 };

    /// "default", a standard name (compared lower-cased), or the id in lower case.
    std::string standardizedName() const;
    /// "DEFAULT", a standard name, or safeTailwindName of the lower-cased name.
    std::string tailwindName() const;
    std::int64_t pixelValue() const;

    friend bool operator==(const Self& a, const Self& b) { return a.id == b.id; }

private:
    void fieldDidChange(const void* field) override;
};

class BorderWidth final : public BorderStep<BorderWidth> {
public:
    using BorderStep::BorderStep;
    static StandardNames& standardNames();
    Platform::PassthroughSubject<std::shared_ptr<BorderWidth>> borderWidthChanged;
    Platform::PassthroughSubject<std::shared_ptr<BorderWidth>>& changeSubject() { return borderWidthChanged; }

private:
    friend class BorderStep<BorderWidth>;
};

class BorderRadius final : public BorderStep<BorderRadius> {
public:
    using BorderStep::BorderStep;
    static StandardNames& standardNames();
    Platform::PassthroughSubject<std::shared_ptr<BorderRadius>> borderRadiusChanged;
    Platform::PassthroughSubject<std::shared_ptr<BorderRadius>>& changeSubject() { return borderRadiusChanged; }

private:
    friend class BorderStep<BorderRadius>;
};

extern template class BorderStep<BorderWidth>;
extern template class BorderStep<BorderRadius>;

}

template <>
struct std::hash<TNTailwind::BorderWidth> {
    std::size_t operator()(const TNTailwind::BorderWidth& item) const noexcept { return std::hash<std::string>()(item.id); }
};
template <>
struct std::hash<TNTailwind::BorderRadius> {
    std::size_t operator()(const TNTailwind::BorderRadius& item) const noexcept { return std::hash<std::string>()(item.id); }
};
