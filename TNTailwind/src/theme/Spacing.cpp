/*
 * Keeps one step of a spacing scale as a name and a length in rem, and supplies the built-in
 * scale. A negative step is a twin made by negating: it shares the id and the positive remValue of
 * its source and differs by the negated flag, which the display and standardized names show as a
 * leading minus. Changes to a step with an owner go out through spacingChanged, except while
 * decode is filling it.
 */
#include "TNTailwind/theme/Spacing.h"

#include "theme/ItemNames.h"

#include <Platform/JSONCoding.h>

#include <array>

namespace TNTailwind {

Spacing::Spacing(Key)
    : id(newItemId())
{
}

Spacing::Spacing(std::string name, double remValue)
    : id(newItemId())
{
    this->name = std::move(name);
    this->remValue = remValue;
}

// The copy gets its own id, and the negated flag is not taken over from the source.
Spacing::Spacing(const Spacing& spacing, RetainingName retainingName)
    : id(newItemId())
{
    name = detail::copyName(spacing.name.value(), retainingName);
    remValue = spacing.remValue.value();
}

std::shared_ptr<Spacing> Spacing::negating(const Spacing& spacing)
{
    auto twin = std::make_shared<Spacing>(Key {});
    // The twin keeps the source's id, so an id alone does not tell the two apart; negated does. It
    // is a snapshot: later changes to the source do not reach it.
    twin->id = spacing.id;
    twin->name = spacing.name.value();
    twin->remValue = spacing.remValue.value();
    twin->negated = true;
    return twin;
}

std::shared_ptr<Spacing> Spacing::decode(const Platform::Decoder& decoder)
{
    auto step = std::make_shared<Spacing>(Key {});
    // make_shared has already given the step an owner, so without this guard the assignments below
    // would send spacingChanged.
    DecodingScope decoding(*step);
    auto c = decoder.container();
    if (auto id = c.decodeIfPresent<std::string>("id"))
        step->id = std::move(*id);
    else
        step->id = newItemId();
    step->name = c.decodeIfPresent<std::string>("name").value_or("No name");
    step->remValue = c.decodeIfPresent<double>("remValue").value_or(1.0);
    return step;
}

void Spacing::encode(Platform::Encoder& encoder) const
{
    // negated is not written, so a twin that is stored comes back as the plain positive step.
    auto c = encoder.container();
    c.encode("id", id);
    c.encode("name", name.value());
    c.encode("remValue", remValue.value());
}

std::vector<std::shared_ptr<Spacing>> Spacing::canonicalScale()
{
    struct Row {
        const char* name;
        double rem;
        const char* id;
    };
    // A numbered step is a quarter rem per unit: "6" is 1.5 rem, which is 24 pixels at 16 per rem,
    // and "px" is 0.0625 rem, one pixel. Keep the 35 in line with the rows: too few rows would
    // leave an empty one at the end, whose null name must not reach std::string.
    static constexpr std::array<Row, 35> rows { {
        { "0", 0, "068AB372-8F3E-4F29-BB8B-475C5AD85759" },
        { "px", 0.0625, "195AE989-A49F-4F0A-89DB-3B01DAABD738" },
        { "0.5", 0.125, "BB906BB5-DA22-4F15-9035-76BBD8081C9D" },
        { "1", 0.25, "DC5BAF48-786B-47DB-A13F-C744C98AB16A" },
        { "1.5", 0.375, "77058F1C-2672-43D7-8806-D688CCBE0F31" },
        { "2", 0.5, "82C5DE53-F37B-4F38-875A-242113B0E252" },
        { "2.5", 0.625, "CA915777-8A4D-48C2-A970-8ED1225C6446" },
        { "3", 0.75, "49A90567-A931-499E-9332-88012681EF9A" },
        { "3.5", 0.875, "E3544D56-8EFC-4CFD-8ECD-CDD68120E4F6" },
        { "4", 1, "91E1B441-EAC2-4B39-A0B8-29ABEB0BD0E7" },
        { "5", 1.25, "538617C3-E7EE-4A16-BCF0-440F427B4280" },
        { "6", 1.5, "A0B7F89C-C946-4E57-A765-BA19BA1D0CF1" },
        { "7", 1.75, "5099ABBA-8BFB-477C-A4B5-63DB6B04C683" },
        { "8", 2, "FC6818D6-8A17-4920-8138-02BB157F2464" },
        { "9", 2.25, "6C3D54CC-63E3-4CBE-AA38-EDB49F2449FC" },
        { "10", 2.5, "6A0669A9-DB19-4AA1-ACB5-EDB2D81BCE8C" },
        { "11", 2.75, "D0522077-475A-45EE-8F77-B2742F2164C7" },
        { "12", 3, "A8209642-F9A0-4E83-9034-9AEA64595429" },
        { "14", 3.5, "49D7FF44-2474-4711-951C-122C61BA4AEB" },
        { "16", 4, "28DDFF1A-7D24-411F-8C4F-1716AB323B50" },
        { "20", 5, "DCA992E3-0A1E-4A80-9CF9-40F49F0C3FC3" },
        { "24", 6, "E0C72595-FDF1-4655-9BB3-619B8A0DCA2F" },
        { "28", 7, "22432691-F8F4-4E4A-8B48-83D2C493CF73" },
        { "32", 8, "47229944-4145-4F5C-8054-E0BAD241E15B" },
        { "36", 9, "7274C69B-EBB6-4C79-8024-DA538C7DCA94" },
        { "40", 10, "346D7AE8-7D2E-4A3E-BC31-74A53389088B" },
        { "44", 11, "8C56CF43-7C32-4E12-8AA4-C3CFA159BF49" },
        { "48", 12, "ABCDAD3F-3889-4EAD-9A92-B348A1133B29" },
        { "52", 13, "6D8E4EA7-6B73-4FD7-960B-0288511BE749" },
        { "56", 14, "4063E268-1659-4343-BF37-36D2C014EE99" },
        { "60", 15, "5DAE6F26-5AA2-4F30-9CA7-2FEEDAF1A287" },
        { "64", 16, "EC171B2B-4893-48DA-A4D0-ADE675024B82" },
        { "72", 18, "F4AD5C5B-8C03-4BA9-ACC2-B3A51DD2AEE8" },
        { "80", 20, "A9B27058-C09A-41F1-B189-A3EA3F8F38B7" },
        { "96", 24, "618EA666-FDA7-4FD9-9A65-D538B3EC5DC6" },
    } };
    std::vector<std::shared_ptr<Spacing>> scale;
    scale.reserve(rows.size());
    for (const auto& row : rows) {
        auto step = std::make_shared<Spacing>(row.name, row.rem);
        // Replaces the random id from the constructor, so the built-in steps have the same ids in
        // each call and stored references to them still fit. Changing an id in the table would
        // break such references.
        step->id = row.id;
        scale.push_back(std::move(step));
    }
    return scale;
}

StandardNames& Spacing::standardNames()
{
    // One list shared by all steps and handed out by reference, so a replace on it affects every
    // later lookup.
    static StandardNames names { "auto", "px", "xs", "sm", "md", "lg", "xl", "xsmall", "small", "DEFAULT", "medium", "large",
        "xlarge", "none", "0", "0.5", "1", "1.5", "2", "2.5", "3", "3.5", "4", "5", "6", "7", "8", "9", "10", "11", "12", "14",
        "16", "20", "24", "28", "32", "36", "40", "44", "48", "52", "56", "60", "64", "72", "80", "96" };
    return names;
}

std::string Spacing::displayName() const
{
    return (negated ? "-" : "") + name.value();
}

std::string Spacing::standardizedName() const
{
    std::string current = name.value();
    // Case matters: "DEFAULT" is in the list and stays, "default" is not and gives the id. A twin
    // of "4" gives "-4".
    return (negated ? "-" : "") + (standardNames().contains(current) ? current : id);
}

std::string Spacing::tailwindName() const
{
    // Here "default" in any case becomes "DEFAULT", and a name outside the list becomes a
    // lowercased safe file name. The negated flag plays no part.
    return detail::tailwindToken(name.value(), standardNames(), detail::DefaultToken::yes, detail::SafeForm::filename);
}

std::int64_t Spacing::pixelValue() const
{
    // The qualifier is needed because the member hides the free function of the same name. The
    // result comes from remValue alone, without the sign of a negated twin.
    return TNTailwind::pixelValue(remValue.value());
}

void Spacing::fieldDidChange(const void*)
{
    if (isDecoding_)
        return;
    if (auto self = weak_from_this().lock())
        spacingChanged.send(self);
}

}
