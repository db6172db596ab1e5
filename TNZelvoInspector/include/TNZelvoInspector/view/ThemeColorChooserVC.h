#pragma once

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLineEdit;
class QListView;
class QStackedWidget;
class QStandardItemModel;


namespace TNTailwind {
class ColorStrip;
class ZelvoTheme;
}

namespace TNZelvoInspector {

/// The list a theme colour is chosen from: a search field over the theme's strips, headed by the no-colour
/// strip. Typing filters by name; the arrow keys in the field and the pointer move the selection; a click or
/// Return chooses the selected strip, hands it to `chooseColor` and closes `popover`.
class ThemeColorChooserVC : public QWidget {
    Q_OBJECT

public:
    static constexpr int itemHeight = 26;

    explicit ThemeColorChooserVC(QWidget* parent = nullptr);
    ~ThemeColorChooserVC() override;

    std::shared_ptr<TNTailwind::ZelvoTheme> theme;
    /// Closed when a strip is chosen.
    QPointer<QWidget> popover;
    std::function<void(const std::shared_ptr<TNTailwind::ColorStrip>&)> chooseColor;

    const std::vector<std::shared_ptr<TNTailwind::ColorStrip>>& items() const { return items_; }
    const std::optional<std::string>& filter() const { return filter_; }
    /// Every assignment reloads the list; the search field shows it.
    void setFilter(std::optional<std::string> filter);
    void reloadItems();
    /// -1 for none.
    int selectedIndex() const;
    void selectIndex(int index);
    /// Chooses the selected strip; nothing without a selection.
    void itemClicked();
    /// Scrolls the selected row into view a turn of the event loop later.
    void scrollSelectionToVisible();

    QLineEdit* searchField() const { return search_; }
    QListView* tableView() const { return list_; }
    /// Shown instead of the list when it has no rows.
    QWidget* noColorsView() const { return noColors_; }
    bool showsNoColors() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void updateContent();

    QLineEdit* search_;
    QListView* list_;
    QLabel* noColors_;
    QStackedWidget* content_;
    QStandardItemModel* rows_;
    std::vector<std::shared_ptr<TNTailwind::ColorStrip>> items_;
    std::optional<std::string> filter_;
};

}
