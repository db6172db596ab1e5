#pragma once
// The two-section item list of the font family, font style, shadow and typography pages, without widgets: per section its
// title, whether it shows an add button, whether its rows move, and its rows (id, verbatim name, menu entries of
// symbol, text and action); the page's actions (toolbar add, section adds, remove, override, moves) and the
// read-only rule of a selected item. The selection is the page's: the model reads and writes it through
// functions by item id (an empty id clears it).

#include "TNTailwind/ZelvoTheme.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace TNTailwind {

enum class ThemeItemPage { fontFamilies, fontStyles, shadows, typographies };

struct ThemeSectionMenuEntry {
    std::string symbol;
    std::string text;
    std::function<void()> action;
};

struct ThemeSectionRow {
    std::string id;
    std::string name;
    std::vector<ThemeSectionMenuEntry> menu;
};

struct ThemeSection {
    enum class Kind { custom, theme };
    Kind kind = Kind::custom;
    std::string title;
    bool showsAdd = false;
    bool movable = false;
    std::vector<ThemeSectionRow> rows;
};

class ThemeItemSections {
public:
    using SelectId = std::function<void(const std::string& id)>;

    ThemeItemSections(std::shared_ptr<ZelvoTheme> theme, ThemeItemPage page, SelectId select);

    /// Custom, then theme.
    std::array<ThemeSection, 2> sections();
    /// "Add Font", "Add Style", "Add Shadow"; none ("") on the typography page, which has no toolbar add.
    std::string toolbarTitle() const;

    /// The toolbar's add: a new custom item at the end; the selection stays.
    void toolbarAdd();
    /// A section's "plus.app": a new item (custom at the end, theme at the front), selected.
    void add(ThemeSection::Kind section);
    /// The moved offsets of a section to the destination offset (the theme's own gates apply).
    void move(ThemeSection::Kind section, const ZelvoTheme::Positions& from, std::size_t to);
    void remove(const std::string& id);
    /// A custom copy of a theme item under its name, with a new id, selected.
    void override(const std::string& id);
    /// Typographies only: a copy of a custom typography named "<name> Copy", appended and selected.
    void duplicate(const std::string& id);

    /// A selected item is read-only while base settings are locked and no custom item has its id.
    static bool isReadOnly(const ZelvoTheme& theme, ThemeItemPage page, const std::string& id);

private:
    std::shared_ptr<ZelvoTheme> theme_;
    ThemeItemPage page_;
    SelectId select_;
};

}
