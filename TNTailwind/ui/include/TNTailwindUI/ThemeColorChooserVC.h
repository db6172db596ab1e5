#pragma once
// The theme colour chooser: a search field over the list of the no-colour entry and the theme's strips, the
// arrow keys and the pointer moving the selection, Return or a click picking it. The rules are
// ThemeColorChooserModel's; this widget shows them.

#include <TNTailwind/editors/ThemeColorChooserModel.h>

#include <QIcon>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class QStandardItemModel;

namespace TNTailwindUI {

class ThemeColorChooserVC : public QWidget {
public:
    explicit ThemeColorChooserVC(QWidget* parent = nullptr);
    ~ThemeColorChooserVC() override;

    void setTheme(std::shared_ptr<TNTailwind::ZelvoTheme> theme);
    void setChooseColor(std::function<void(const std::shared_ptr<TNTailwind::ColorStrip>&)> choose);
    /// Shows the text in the search field too; reloads.
    void setFilter(std::optional<std::string> filter);
    void reloadItems();
    /// Selects the listed row of the strip with `id` and scrolls it into view a turn later; false (selection kept)
    /// when no row lists it.
    bool selectStrip(const std::string& id);

    TNTailwind::ThemeColorChooserModel& model() { return model_; }
    QLineEdit* searchField() const { return search_; }
    QListView* listView() const { return list_; }
    /// The short text shown instead of the list when nothing matches.
    QLabel* noColorsView() const { return empty_; }
    bool showsNoColors() const;
    void focusSearch();

    /// The row's icon: the cross mark for the no-colour entry, else a 20 x 20 rounded square of the strip's
    /// representative colour.
    static QIcon rowIcon(const TNTailwind::ColorStrip& strip);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fill();
    void showSelection();

    TNTailwind::ThemeColorChooserModel model_;
    QLineEdit* search_;
    QStackedWidget* stack_;
    QListView* list_;
    QLabel* empty_;
    QStandardItemModel* items_;
};

}
