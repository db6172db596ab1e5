#pragma once
// The theme colour chooser without widgets: the no-colour entry and the theme's strips narrowed by a search
// text, a selection moved by arrow keys and hover, and the pick that hands the selected strip to the host. It
// never changes the theme. Interface thread only.

#include "TNTailwind/theme/ColorStrip.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace TNTailwind {

class ZelvoTheme;

class ThemeColorChooserModel {
public:
    static constexpr int itemHeight = 26;

    std::shared_ptr<ZelvoTheme> theme;
    /// Receives the picked strip.
    std::function<void(const std::shared_ptr<ColorStrip>&)> chooseColor;
    /// Runs after every reload, for the view to refill its list.
    std::function<void()> itemsChanged;

    const std::vector<std::shared_ptr<ColorStrip>>& items() const { return items_; }
    bool isEmpty() const { return items_.empty(); }
    const std::optional<std::string>& filter() const { return filter_; }
    /// Every assignment reloads.
    void setFilter(std::optional<std::string> filter);

    /// A fresh no-colour entry, then the theme's combined strips, those whose lower-cased name contains the
    /// lower-cased filter when one is set. The first row is selected afterwards (none when the list is empty),
    /// so Return picks the best match.
    void reloadItems();

    std::optional<std::size_t> selectedIndex() const { return selected_; }
    /// Down and Up keep within the list; Up on the first row keeps it.
    void selectNext();
    void selectPrevious();
    /// The pointer over a row selects it.
    void rowHovered(std::size_t row);
    /// Return or a click: the selected strip to chooseColor; nothing without a selection.
    void pick();

private:
    std::vector<std::shared_ptr<ColorStrip>> items_;
    std::optional<std::string> filter_;
    std::optional<std::size_t> selected_;
};

}
