/*
 * Implements the shared behaviour of border widths and border radii as one template: a named step
 * with an id and a size in rem, which can be copied, decoded, encoded and turned into names or
 * pixels. Writes to its fields end in fieldDidChange(), which sends the step to its change subject
 * unless it is being decoded. The two concrete types add just their list of standard names.
 */
#include "TNTailwind/theme/BorderStep.h"

#include "theme/ItemNames.h"

#include <Platform/JSONCoding.h>

namespace TNTailwind {

template <class Self>
BorderStep<Self>::BorderStep(Key)
    : id(newItemId())
{
}

template <class Self>
BorderStep<Self>::BorderStep(std::string name, double remValue)
    : id(newItemId())
{
    this->name = std::move(name);
    this->remValue = remValue;
}

// The copy gets a fresh id, so it counts as a separate item; retainingName decides how the name is
// carried over.
template <class Self>
BorderStep<Self>::BorderStep(const Self& source, RetainingName retainingName)
    : id(newItemId())
{
    name = detail::copyName(source.name.value(), retainingName);
    remValue = source.remValue.value();
}

template <class Self>
std::shared_ptr<Self> BorderStep<Self>::decode(const Platform::Decoder& decoder)
{
    auto step = std::make_shared<Self>(Key {});
    // Must be in place before the fields are filled: otherwise each assignment below would
    // announce a half-read step.
    DecodingScope decoding(*step);
    auto c = decoder.container();
    if (auto id = c.decodeIfPresent<std::string>("id"))
        step->id = std::move(*id);
    else
        step->id = newItemId();
    // Missing values do not fail the decoding. An empty object gives a step named "No name" with
    // 1.0 rem and a new id.
    step->name = c.decodeIfPresent<std::string>("name").value_or("No name");
    step->remValue = c.decodeIfPresent<double>("remValue").value_or(1.0);
    return step;
}

template <class Self>
void BorderStep<Self>::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("id", id);
    c.encode("name", name.value());
    c.encode("remValue", remValue.value());
}

template <class Self>
std::string BorderStep<Self>::standardizedName() const
{
    return detail::lowercaseStandardizedName(name.value(), id, Self::standardNames());
}

template <class Self>
std::string BorderStep<Self>::tailwindName() const
{
    return detail::lowercaseTailwindToken(name.value(), Self::standardNames());
}

template <class Self>
std::int64_t BorderStep<Self>::pixelValue() const
{
    return TNTailwind::pixelValue(remValue.value());
}

template <class Self>
void BorderStep<Self>::fieldDidChange(const void*)
{
    if (isDecoding_)
        return;
    // While a constructor runs, no shared_ptr owns the step yet, so the lock fails and initial
    // assignments send nothing.
    if (auto self = this->weak_from_this().lock())
        self->changeSubject().send(self);
}

// The member bodies exist only in this source file, so a further step type needs its own
// instantiation here or it will not link.
template class BorderStep<BorderWidth>;
template class BorderStep<BorderRadius>;

StandardNames& BorderWidth::standardNames()
{
    static StandardNames names { "px", "xs", "sm", "md", "lg", "xl", "small", "medium", "large", "default", "0", "2", "4", "8" };
    return names;
}

StandardNames& BorderRadius::standardNames()
{
    static StandardNames names { "auto", "px", "xs", "sm", "md", "lg", "xl", "none", "small", "default", "medium", "large",
        "xlarge", "full", "2xl", "3xl" };
    return names;
}

}
