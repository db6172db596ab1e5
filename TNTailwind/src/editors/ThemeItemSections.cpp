/*
 * Builds the two sections, custom and theme, of a theme page that lists fonts, text styles,
 * shadows or typographies, and carries out the actions offered on them. Row menus capture an
 * item's id and call back into this object, which looks the item up again in the theme's current
 * lists. Custom items can be changed at any time, while adding to or moving within the theme
 * section depends on canEditBaseSettings. Most actions end by telling the owner, through the
 * select callback, which item to show.
 */
#include "TNTailwind/editors/ThemeItemSections.h"

#include <algorithm>

namespace TNTailwind {

namespace {

// Returns null for an unknown id. The shared pointer keeps the item alive while a caller passes it
// to a theme call that takes it out of its list.
template <class T>
std::shared_ptr<T> findById(const ZelvoTheme::List<T>& list, const std::string& id)
{
    auto found = std::find_if(list.begin(), list.end(), [&](const auto& item) { return item->id == id; });
    return found == list.end() ? nullptr : *found;
}

// Turns a list into rows whose menu holds just the permitted actions, in the order remove,
// duplicate, override. The closures keep a reference to sections, so the rows must not outlive it.
template <class T>
std::vector<ThemeSectionRow> rowsOf(const ZelvoTheme::List<T>& list, bool removable, bool overridable, ThemeItemSections& sections,
    bool duplicable = false)
{
    std::vector<ThemeSectionRow> rows;
    rows.reserve(list.size());
    for (const auto& item : list) {
        ThemeSectionRow row { item->id, item->name.value(), {} };
        // Each closure takes its own copy of the id, not the item, so a menu opened before a theme
        // change finds no item instead of acting on a stale one.
        const std::string id = item->id;
        if (removable)
            row.menu.push_back({ "trash", "Remove " + row.name, [&sections, id] { sections.remove(id); } });
        if (duplicable)
            row.menu.push_back({ "doc.on.doc", "Duplicate " + row.name, [&sections, id] { sections.duplicate(id); } });
        if (overridable)
            row.menu.push_back({ "doc.on.doc.fill", "Override " + row.name, [&sections, id] { sections.override(id); } });
        rows.push_back(std::move(row));
    }
    return rows;
}

}

ThemeItemSections::ThemeItemSections(std::shared_ptr<ZelvoTheme> theme, ThemeItemPage page, SelectId select)
    : theme_(std::move(theme))
    , page_(page)
    , select_(std::move(select))
{
}

std::array<ThemeSection, 2> ThemeItemSections::sections()
{
    // The menu actions call back into this object: rows are rebuilt from it and live no longer than it.
    auto& self = *this;
    const bool base = theme_->canEditBaseSettings.value();
    // The two flags are fixed to true for custom items and follow the base setting for the theme
    // section.
    ThemeSection custom { ThemeSection::Kind::custom, {}, true, true, {} };
    ThemeSection theme { ThemeSection::Kind::theme, {}, base, base, {} };
    switch (page_) {
    case ThemeItemPage::fontFamilies:
        custom.title = "Custom Fonts";
        theme.title = "Theme Fonts";
        custom.rows = rowsOf(theme_->fontFamilies.value(), true, false, self);
        // Theme families are never removed from this page.
        theme.rows = rowsOf(theme_->baseFontFamilies.value(), false, true, self);
        break;
    case ThemeItemPage::fontStyles:
        custom.title = "Custom Text Styles";
        theme.title = "Theme Text Styles";
        custom.rows = rowsOf(theme_->fontStyles.value(), true, false, self);
        // Theme rows can always be overridden, because that adds a custom item and leaves the base
        // list alone; removing them needs base editing.
        theme.rows = rowsOf(theme_->baseFontStyles.value(), base, true, self);
        break;
    case ThemeItemPage::shadows:
        custom.title = "Custom Shadows";
        theme.title = "Theme Shadows";
        custom.rows = rowsOf(theme_->shadows.value(), true, false, self);
        theme.rows = rowsOf(theme_->baseShadows.value(), base, true, self);
        break;
    case ThemeItemPage::typographies:
        custom.title = "Custom Typography";
        theme.title = "Theme Typography";
        // Typographies are the one page whose custom rows also offer duplication.
        custom.rows = rowsOf(theme_->typographies.value(), true, false, self, true);
        theme.rows = rowsOf(theme_->baseTypographies.value(), base, true, self);
        break;
    }
    return { std::move(custom), std::move(theme) };
}

// The typographies page has no title and yields an empty string.
std::string ThemeItemSections::toolbarTitle() const
{
    switch (page_) {
    case ThemeItemPage::fontFamilies:
        return "Add Font";
    case ThemeItemPage::fontStyles:
        return "Add Style";
    case ThemeItemPage::shadows:
        return "Add Shadow";
    case ThemeItemPage::typographies:
        break;
    }
    return {};
}

// Adds to the custom list whatever the base setting is and, unlike add, leaves the selection
// alone.
void ThemeItemSections::toolbarAdd()
{
    switch (page_) {
    case ThemeItemPage::fontFamilies:
        theme_->addFontFamily();
        return;
    case ThemeItemPage::fontStyles:
        theme_->addFontStyle();
        return;
    case ThemeItemPage::shadows:
        theme_->addShadow();
        return;
    case ThemeItemPage::typographies:
        theme_->addTypography();
        return;
    }
}

void ThemeItemSections::add(ThemeSection::Kind section)
{
    const bool custom = section == ThemeSection::Kind::custom;
    // The theme section's button exists only while base settings may be edited.
    if (!custom && !theme_->canEditBaseSettings.value())
        return;
    // The add calls return the new item, whose id is kept so that one select call after the switch
    // serves all pages.
    std::string id;
    switch (page_) {
    case ThemeItemPage::fontFamilies:
        id = (custom ? theme_->addFontFamily() : theme_->addBaseFontFamily())->id;
        break;
    case ThemeItemPage::fontStyles:
        id = (custom ? theme_->addFontStyle() : theme_->addBaseFontStyle())->id;
        break;
    case ThemeItemPage::shadows:
        id = (custom ? theme_->addShadow() : theme_->addBaseShadow())->id;
        break;
    case ThemeItemPage::typographies:
        id = (custom ? theme_->addTypography() : theme_->addBaseTypography())->id;
        break;
    }
    select_(id);
}

// The positions refer to the chosen section's own list, not to both sections counted together, and
// go to the theme unchanged.
void ThemeItemSections::move(ThemeSection::Kind section, const ZelvoTheme::Positions& from, std::size_t to)
{
    const bool custom = section == ThemeSection::Kind::custom;
    // The theme section offers no move while base settings are locked.
    if (!custom && !theme_->canEditBaseSettings.value())
        return;
    switch (page_) {
    case ThemeItemPage::fontFamilies:
        custom ? theme_->moveFontFamily(from, to) : theme_->moveBaseFontFamily(from, to);
        return;
    case ThemeItemPage::fontStyles:
        custom ? theme_->moveFontStyle(from, to) : theme_->moveBaseFontStyle(from, to);
        return;
    case ThemeItemPage::shadows:
        custom ? theme_->moveShadow(from, to) : theme_->moveBaseShadow(from, to);
        return;
    case ThemeItemPage::typographies:
        custom ? theme_->moveTypography(from, to) : theme_->moveBaseTypography(from, to);
        return;
    }
}

// The custom list is searched first, and the base list only when it has no match. Font families
// are looked up in the custom list alone, in line with their theme rows having no remove entry.
// The base setting is applied when sections builds the menu, not here.
void ThemeItemSections::remove(const std::string& id)
{
    switch (page_) {
    case ThemeItemPage::fontFamilies:
        if (auto item = findById(theme_->fontFamilies.value(), id))
            theme_->removeFontFamily(*item);
        break;
    case ThemeItemPage::fontStyles:
        if (auto item = findById(theme_->fontStyles.value(), id))
            theme_->removeFontStyle(*item);
        else if (auto base = findById(theme_->baseFontStyles.value(), id))
            theme_->removeFontStyle(*base);
        break;
    case ThemeItemPage::shadows:
        if (auto item = findById(theme_->shadows.value(), id))
            theme_->removeShadow(*item);
        else if (auto base = findById(theme_->baseShadows.value(), id))
            theme_->removeShadow(*base);
        break;
    case ThemeItemPage::typographies:
        if (auto item = findById(theme_->typographies.value(), id))
            theme_->removeTypography(*item);
        else if (auto base = findById(theme_->baseTypographies.value(), id))
            theme_->removeTypography(*base);
        break;
    }
    // Whichever item was selected.
    select_({});
}

// Makes a custom copy of a theme item under the same name. An id that is not in the page's base
// list adds nothing and leaves the selection as it was.
void ThemeItemSections::override(const std::string& id)
{
    std::string copyId;
    switch (page_) {
    case ThemeItemPage::fontFamilies:
        if (auto base = findById(theme_->baseFontFamilies.value(), id)) {
            auto copy = std::make_shared<FontFamily>(*base, RetainingName::no);
            // The copy is made without keeping the name, so the base name is assigned afterwards,
            // and before the add, so that the theme receives the item already named.
            copy->name = base->name.value();
            theme_->addFontFamily(copy);
            copyId = copy->id;
        }
        break;
    case ThemeItemPage::fontStyles:
        if (auto base = findById(theme_->baseFontStyles.value(), id)) {
            auto copy = std::make_shared<FontStyle>(*base, RetainingName::no);
            copy->name = base->name.value();
            theme_->addFontStyle(copy);
            copyId = copy->id;
        }
        break;
    case ThemeItemPage::shadows:
        if (auto base = findById(theme_->baseShadows.value(), id)) {
            auto copy = std::make_shared<Shadow>(*base, RetainingName::no);
            copy->name = base->name.value();
            theme_->addShadow(copy);
            copyId = copy->id;
        }
        break;
    case ThemeItemPage::typographies:
        if (auto base = findById(theme_->baseTypographies.value(), id)) {
            auto copy = Typography::copy(*base);
            copy->name = base->name.value();
            theme_->addTypography(copy);
            copyId = copy->id;
        }
        break;
    }
    // Empty means that no base item matched.
    if (!copyId.empty())
        select_(copyId);
}

// Unlike override, this takes its source from the custom list and keeps whatever name the copy
// function gives.
void ThemeItemSections::duplicate(const std::string& id)
{
    if (page_ != ThemeItemPage::typographies)
        return;
    auto source = findById(theme_->typographies.value(), id);
    if (!source)
        return;
    auto copy = Typography::copy(*source);
    theme_->addTypography(copy);
    select_(copy->id);
}

// With base settings locked, an item is editable only if the page's custom list holds it. An id
// found in no list therefore counts as read-only, but with base settings unlocked the answer is
// false for any id.
bool ThemeItemSections::isReadOnly(const ZelvoTheme& theme, ThemeItemPage page, const std::string& id)
{
    if (theme.canEditBaseSettings.value())
        return false;
    switch (page) {
    case ThemeItemPage::fontFamilies:
        return !findById(theme.fontFamilies.value(), id);
    case ThemeItemPage::fontStyles:
        return !findById(theme.fontStyles.value(), id);
    case ThemeItemPage::shadows:
        return !findById(theme.shadows.value(), id);
    // Leaves the switch for the shared return below, which also serves as the fallback.
    case ThemeItemPage::typographies:
        break;
    }
    return !findById(theme.typographies.value(), id);
}

}
