#pragma once

#include <QComboBox>
#include <QString>

#include <functional>
#include <vector>

namespace TNZelvoInspector {

/// The compact pop-up of the theme value editors: titled values, no bezel, only the title and a small chevron
/// (the embedding view draws any background). Linked, it draws white for an accent background.
///
/// The selection is a value: it shows the first entry holding it; a value no entry holds shows no entry and is
/// kept. Only the user's pick (`activated`) writes it, and only as the picked entry's value.
class ZelvoNSPopup : public QComboBox {
    Q_OBJECT

public:
    struct PopupValue {
        QString title;
        QString value;
        friend bool operator==(const PopupValue&, const PopupValue&) = default;
    };

    explicit ZelvoNSPopup(QWidget* parent = nullptr);

    /// Rebuilds the menu only when the entries differ from the shown ones.
    void setItems(std::vector<PopupValue> items);
    const std::vector<PopupValue>& items() const { return items_; }
    void setSelection(const QString& value);
    QString selection() const { return selection_; }
    /// Called with the picked entry's value after the user picks one.
    std::function<void(const QString& value)> selectionChanged;

    void setLinked(bool linked);
    bool linked() const { return linked_; }
    /// Size to the title (title width + 22 by 18) instead of 70 wide.
    void setDynamicSize(bool dynamicSize);
    bool dynamicSize() const { return dynamicSize_; }

    /// Title and chevron: white while linked and enabled, the label colour while enabled, the tertiary label
    /// colour while disabled.
    QColor foregroundColor() const;
    /// The shown title (an entry's, or "" when none is selected).
    QString shownTitle() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void showSelection();
    static QFont titleFont();

    std::vector<PopupValue> items_;
    QString selection_;
    bool linked_ = false;
    bool dynamicSize_ = false;
};

}
