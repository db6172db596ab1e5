#pragma once

#include "TNZelvoInspector/view/ItemView.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QToolButton;
class QPushButton;

namespace TNZelvoInspector {

class GroupContextModel;

/// A group's header row: its icon, its title in the model's colour role and a disclosure button. A click
/// without Ctrl toggles the group; Ctrl+click is left to the list, which opens the group's menu. The background
/// is a faint tint of white on a dark palette, of black on a light one.
class GroupVC final : public QWidget {
public:
    /// A symbol picture by name, a template picture drawn in `tint`; a null image for an unknown name.
    using SymbolProvider = std::function<QImage(const QString& name, const QColor& tint)>;
    /// The symbol pictures of TNZelvoExtensions.
    static QImage systemSymbol(const QString& name, const QColor& tint);

    explicit GroupVC(QWidget* parent = nullptr);
    ~GroupVC() override;

    /// Binds the header to `model` (held strongly); the previous model's colour changes no longer reach it.
    void configure(const std::shared_ptr<GroupContextModel>& model, const SymbolProvider& symbols, bool developerActions);
    const std::shared_ptr<GroupContextModel>& model() const { return model_; }

    /// Applies the model's colour role with the palette's colours; nothing while the header is not shown.
    void updateTitleColor();
    /// The colour of the background tint.
    QColor tint() const;

    QLabel* iconView() const { return iconView_; }
    QToolButton* disclosureButton() const { return disclosureButton_; }
    QLabel* titleLabel() const { return titleLabel_; }
    /// "My New Group": shown only while the host turns developer actions on.
    QPushButton* addGroupButton() const { return addGroupButton_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void toggle();
    void showExpanded();
    void updateIcon();

    QLabel* iconView_;
    QToolButton* disclosureButton_;
    QLabel* titleLabel_;
    QPushButton* addGroupButton_;
    std::shared_ptr<GroupContextModel> model_;
    SymbolProvider symbols_;
    QObject* titleColorObservation_ = nullptr;
};

}
