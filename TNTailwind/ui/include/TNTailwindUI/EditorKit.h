#pragma once
// The pieces every theme editor pane is built from: section headers, the spacing gauge, dividers, text styles
// and symbol pictures by name.

#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

class QToolButton;

namespace TNTailwindUI {

/// The third-level title style: the widget font at 1.15 times its size.
QFont title3Font(const QFont& base);
/// The caption style: the widget font at 0.8 times its size.
QFont captionFont(const QFont& base);

/// Asks for `refresh` on a later turn of the event loop, once however often it is asked before then. `pending`
/// is the owner's flag: its refresh clears it, so a refresh run directly in between makes the queued one do nothing.
void scheduleRefresh(QObject* owner, bool& pending, std::function<void()> refresh);

/// A one-pixel horizontal line in the palette's mid colour.
class Divider : public QFrame {
public:
    explicit Divider(QWidget* parent = nullptr);
};

/// A section's header: the title in the title-3 style followed, when an add action is set, by a plain
/// "plus.square" button that runs it; under them the description in the secondary label colour. Title and
/// description are shown verbatim. `addTitle` is kept for the host but not shown.
class SectionHeaderView : public QWidget {
public:
    SectionHeaderView(QString title, QString description, std::optional<QString> addTitle = std::nullopt,
        std::function<void()> addItem = {}, QWidget* parent = nullptr);

    /// Shows the add button while `addItem` is set; hides it otherwise.
    void setAddItem(std::function<void()> addItem);
    bool hasAddItem() const { return bool(addItem_); }
    const std::optional<QString>& addTitle() const { return addTitle_; }

    QLabel* titleLabel() const { return title_; }
    QLabel* descriptionLabel() const { return description_; }
    QToolButton* addButton() const { return add_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyColors();

    QLabel* title_;
    QToolButton* add_;
    QLabel* description_;
    std::optional<QString> addTitle_;
    std::function<void()> addItem_;
};

/// A blue bar `value` pixels wide and as high as the gauge, centred, over a clear background and clipped to
/// the gauge. Drawn at `opacity` (a dimmed row's gauge is at 25 %).
class SpacingGauge : public QWidget {
public:
    explicit SpacingGauge(QWidget* parent = nullptr);

    std::int64_t value() const { return value_; }
    void setValue(std::int64_t value);
    double opacity() const { return opacity_; }
    void setOpacity(double opacity);

    /// The bar's colour.
    static QColor barColor();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::int64_t value_ = 0;
    double opacity_ = 1.0;
};

/// A symbol picture by name as a template image, `points` square in the given colour at the widget's pixel
/// ratio; a null pixmap for a name without a picture.
QPixmap symbolPixmap(std::string_view name, int points, const QColor& color, double devicePixelRatio);
/// The same as an icon tinted with the palette's text colour; a null icon for an unknown name.
QIcon symbolIcon(std::string_view name);

/// A fixed-size label that shows a symbol by name tinted in the label's text colour, redrawn with the palette.
/// An unknown name keeps its room and draws nothing.
class SymbolView : public QLabel {
public:
    explicit SymbolView(int points, QWidget* parent = nullptr);
    void setSymbolName(QString name);
    const QString& symbolName() const { return name_; }
    /// Whether a picture was found for the name.
    bool hasPicture() const { return !pixmap().isNull(); }

protected:
    void changeEvent(QEvent* event) override;

private:
    void redraw();

    int points_;
    QString name_;
};

}
