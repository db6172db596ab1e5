/*
 * Turns symbol cases into pictures read from the library's resource folder, and keeps one
 * replaceable picture per case. A lookup takes the case's candidate names from a compile-time
 * table, tries them as SVG symbols, then as a named picture, then falls back to a placeholder. The
 * result is stored in a slot filled once, on first use by any thread, and is read or replaced
 * under the slot's mutex. A second, smaller set of names has slots of its own, which start from
 * the picture of a related case.
 */
#include "TNZelvoExtensions/SFIcons.h"

#include <Platform/Image.h>
#include <Platform/ResourceFolder.h>

#include <array>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>

namespace TNZelvoExtensions {

namespace {

using namespace std::string_view_literals;
using Picture = SymbolImages::Picture;

// Holds the names of one case in order of preference. The second name is an empty view when count
// is 1, so readers must go by count and not by the array's size.
struct Candidates {
    SFIcons icon;
    std::array<std::string_view, 2> names;
    int count;
};

constexpr Candidates one(SFIcons icon, std::string_view name) { return { icon, { name, {} }, 1 }; }
constexpr Candidates two(SFIcons icon, std::string_view first, std::string_view second) { return { icon, { first, second }, 2 }; }

// In case order.
constexpr std::array<Candidates, sfIconsCount> candidates { {
    one(SFIcons::arrowClockwiseCircleFill, "arrow.clockwise.circle.fill"),
    one(SFIcons::arrowLeftAndRight, "arrow.left.and.right"),
    two(SFIcons::characterCursorIbeam, "character.cursor.ibeam", "text.cursor"),
    two(SFIcons::chevronLeftForwardslashChevronRight, "chevron.left.forwardslash.chevron.right", "chevron.left.slash.chevron.right"),
    one(SFIcons::circle, "circle"),
    two(SFIcons::document, "document", "doc"),
    two(SFIcons::documentBadgeGearshapeFill, "document.badge.gearshape.fill", "doc.badge.gearshape.fill"),
    two(SFIcons::documentOnDocument, "document.on.document", "doc.on.doc"),
    one(SFIcons::exclamationmarkTriangleFill, "exclamationmark.triangle.fill"),
    one(SFIcons::externalDrive, "externaldrive"),
    one(SFIcons::flame, "flame"),
    one(SFIcons::flameFill, "flame.fill"),
    one(SFIcons::folderFill, "folder.fill"),
    one(SFIcons::folderFillBadgeGearshape, "folder.fill.badge.gearshape"),
    one(SFIcons::gearshape, "gearshape"),
    one(SFIcons::globe, "globe"),
    one(SFIcons::hammerCircle, "hammer.circle"),
    one(SFIcons::hammerCircleFill, "hammer.circle.fill"),
    one(SFIcons::heartFill, "heart.fill"),
    one(SFIcons::house, "house"),
    one(SFIcons::icloud, "icloud"),
    one(SFIcons::link, "link"),
    one(SFIcons::listBulletRectanglePortrait, "list.bullet.rectangle.portrait"),
    two(SFIcons::macbookAndIphone, "macbook.and.iphone", "laptopcomputer.and.iphone"),
    one(SFIcons::network, "network"),
    one(SFIcons::noteText, "note.text"),
    one(SFIcons::paintbrushPointedFill, "paintbrush.pointed.fill"),
    one(SFIcons::paintpalette, "paintpalette"),
    one(SFIcons::photoCircle, "photo.circle"),
    one(SFIcons::person, "person"),
    one(SFIcons::personFill, "person.fill"),
    one(SFIcons::photoOnRectangleAngled, "photo.on.rectangle.angled"),
    one(SFIcons::playRectangleFill, "play.rectangle.fill"),
    one(SFIcons::questionmarkSquareDashed, "questionmark.square.dashed"),
    one(SFIcons::questionmarkCircle, "questionmark.circle"),
    one(SFIcons::rectangle3GroupFill, "rectangle.3.group.fill"),
    one(SFIcons::rectangleGrid1x2, "rectangle.grid.1x2"),
    one(SFIcons::rectangleGrid2x2, "rectangle.grid.2x2"),
    two(SFIcons::richtextPage, "richtext.page", "doc.richtext"),
    two(SFIcons::richtextPageFill, "richtext.page.fill", "doc.richtext.fill"),
    one(SFIcons::shadow, "shadow"),
    one(SFIcons::shippingboxFill, "shippingbox.fill"),
    one(SFIcons::sparklesRectangleStack, "sparkles.rectangle.stack"),
    one(SFIcons::squareshape, "squareshape"),
    one(SFIcons::squareDashed, "square.dashed"),
    one(SFIcons::squareGrid2x2Fill, "square.grid.2x2.fill"),
    one(SFIcons::squareOnSquare, "square.on.square"),
    one(SFIcons::squareOnSquareFill, "square.on.square.fill"),
    one(SFIcons::starFill, "star.fill"),
    one(SFIcons::tablecells, "tablecells"),
    one(SFIcons::textAlignleft, "text.alignleft"),
    one(SFIcons::textformatSize, "textformat.size"),
    two(SFIcons::textPage, "text.page", "doc.plaintext"),
    one(SFIcons::trash, "trash"),
    one(SFIcons::waveformCircleFill, "waveform.circle.fill"),
    one(SFIcons::wrenchAndScrewdriver, "wrench.and.screwdriver"),
    one(SFIcons::xmark, "xmark"),
} };

// Checks at compile time that each row stands at the index of its own case, because symbolNames()
// indexes the table directly. For example, circle is the fifth row, so its case must have the
// value 4. A row left out fails as well: the array is then filled up at its end with rows whose
// case value is 0.
constexpr bool inCaseOrder()
{
    for (int i = 0; i < sfIconsCount; ++i)
        if (int(candidates[i].icon) != i)
            return false;
    return true;
}
static_assert(inCaseOrder());

std::optional<std::filesystem::path> resources()
{
    static const int anchor = 0;
    return Platform::resourceFolder("TNZelvoExtensions", &anchor);
}

std::optional<Platform::Data> readFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    // A file that opens but is empty gives empty data, not none; the image readers then decide
    // what to make of it.
    return Platform::Data(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Symbol and named-picture names come from this library's own tables, but a name holding a path
// separator or dots only would leave the folder: such a name is simply unknown.
bool isPlainName(std::string_view name)
{
    // An embedded NUL is refused too, since the system would end the path there and open a
    // different file.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

// The flag lets one thread fill the slot while others wait; the mutex guards the reads and
// replacements that follow.
struct Slot {
    std::once_flag made;
    std::mutex mutex;
    Picture picture;
};

std::array<Slot, sfIconsCount>& iconSlots()
{
    // Built in place on first use, as once_flag and mutex can be neither copied nor moved.
    static std::array<Slot, sfIconsCount> slots;
    return slots;
}

// One slot for each SecondName case that repeatedIcon() handles, indexed by the case's value. A
// further case needs a larger array here.
std::array<Slot, 5>& secondSlots()
{
    static std::array<Slot, 5> slots;
    return slots;
}

// Fills the slot on first use and returns it. setImage() comes through here as well: if it wrote
// to an unfilled slot, the next image() would run the first fill and overwrite the replacement.
// Should the making throw, call_once leaves the flag unset and the next call tries again.
Slot& madeIconSlot(SFIcons icon)
{
    Slot& slot = iconSlots()[std::size_t(icon)];
    std::call_once(slot.made, [&] {
        auto picture = SymbolImages::sfIconImage(icon);
        std::lock_guard lock(slot.mutex);
        slot.picture = std::move(picture);
    });
    return slot;
}

Slot& madeSecondSlot(SymbolImages::SecondName name)
{
    Slot& slot = secondSlots()[std::size_t(name)];
    std::call_once(slot.made, [&] {
        // Copies whatever the related case holds at this moment. If house was replaced before
        // homePage is first used, homePage starts with the replacement; a replacement of house
        // after that does not reach it. Filling one slot inside the other cannot deadlock, since
        // the two have separate flags and the icon slots never ask for a second slot.
        auto picture = SymbolImages::image(SymbolImages::repeatedIcon(name));
        std::lock_guard lock(slot.mutex);
        slot.picture = std::move(picture);
    });
    return slot;
}

}

// The view points into the static table, so it stays valid for the whole run. It holds one or two
// names, never none, which is why sfIconImage() may call back() on it.
std::span<const std::string_view> symbolNames(SFIcons icon)
{
    const auto& entry = candidates[std::size_t(icon)];
    return { entry.names.data(), std::size_t(entry.count) };
}

Picture SymbolImages::systemSymbol(std::string_view name)
{
    auto folder = resources();
    if (!folder || !isPlainName(name))
        return nullptr;
    auto svg = readFile(*folder / "symbols" / (std::string(name) + ".svg"));
    if (!svg)
        return nullptr;
    auto image = Platform::Image::fromSVG(*svg);
    if (!image)
        return nullptr;
    // Marks the symbol as a template picture; pictures from namedImage() do not get this mark.
    image->setTemplate(true);
    return std::make_shared<const Platform::Image>(std::move(*image));
}

Picture SymbolImages::namedImage(std::string_view name)
{
    auto folder = resources();
    if (!folder || !isPlainName(name))
        return nullptr;
    // The SVG is preferred, and one that is missing or cannot be parsed leads on to the PNG of the
    // same name.
    if (auto svg = readFile(*folder / "images" / (std::string(name) + ".svg")))
        if (auto image = Platform::Image::fromSVG(*svg))
            return std::make_shared<const Platform::Image>(std::move(*image));
    if (auto png = readFile(*folder / "images" / (std::string(name) + ".png")))
        if (auto image = Platform::Image::fromData(*png))
            return std::make_shared<const Platform::Image>(std::move(*image));
    return nullptr;
}

// Always returns a picture. For document it tries symbols/document.svg, symbols/doc.svg,
// images/doc.svg and images/doc.png, then the question mark symbol, and at last an empty template
// picture, so that callers need not handle null even when the resource folder is not found.
Picture SymbolImages::sfIconImage(SFIcons icon)
{
    const auto names = symbolNames(icon);
    for (std::string_view name : names)
        if (auto symbol = systemSymbol(name))
            return symbol;
    if (auto named = namedImage(names.back()))
        return named;
    if (auto fallback = systemSymbol("questionmark.square.dashed"))
        return fallback;
    Platform::Image empty;
    empty.setTemplate(true);
    return std::make_shared<const Platform::Image>(std::move(empty));
}

SFIcons SymbolImages::repeatedIcon(SecondName name)
{
    switch (name) {
    case SecondName::homePage:
        return SFIcons::house;
    case SecondName::page:
        return SFIcons::richtextPage;
    case SecondName::codePage:
        return SFIcons::textPage;
    case SecondName::missing:
        return SFIcons::squareDashed;
    case SecondName::warning:
        return SFIcons::exclamationmarkTriangleFill;
    }
    // Reached only by a value outside the named cases, which a cast can produce.
    return SFIcons::squareDashed;
}

Picture SymbolImages::image(SFIcons icon)
{
    Slot& slot = madeIconSlot(icon);
    std::lock_guard lock(slot.mutex);
    // Returns a copy of the shared pointer, so the caller's picture lives on when setImage()
    // replaces the slot's.
    return slot.picture;
}

// Stores the picture as given: after a null one, image() returns null for this case, as the first
// fill is not repeated.
void SymbolImages::setImage(SFIcons icon, Picture picture)
{
    Slot& slot = madeIconSlot(icon);
    std::lock_guard lock(slot.mutex);
    slot.picture = std::move(picture);
}

Picture SymbolImages::image(SecondName name)
{
    Slot& slot = madeSecondSlot(name);
    std::lock_guard lock(slot.mutex);
    return slot.picture;
}

void SymbolImages::setImage(SecondName name, Picture picture)
{
    Slot& slot = madeSecondSlot(name);
    std::lock_guard lock(slot.mutex);
    slot.picture = std::move(picture);
}

}
