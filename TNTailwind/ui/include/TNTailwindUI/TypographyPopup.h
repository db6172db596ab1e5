#pragma once
// The typography editor's compact pop-up: titled values, no bezel, an 11-point title and a small chevron whose
// colours follow the appearance and a `linked` flag; the caller draws the field's background behind it.

#include <TNTailwind/editors/SpacingModel.h>

#include <QComboBox>

#include <functional>
#include <vector>

namespace TNTailwindUI::Typography {

using PopupValue = TNTailwind::TypographyEditor::PopupValue;

/// Shows the first entry whose value equals the selection (the first entry when none does). Only the user's
/// choice (`activated`, also of the shown entry) writes, and it writes the entry's value, never its title.
class ZelvoNSPopup : public QComboBox {
public:
    explicit ZelvoNSPopup(QWidget* parent = nullptr);

    /// Refills the menu and shows the selection again.
    void setItems(std::vector<PopupValue> items);
    const std::vector<PopupValue>& items() const { return items_; }
    void setSelection(const std::string& value);
    const std::string& selection() const { return selection_; }
    /// Receives the chosen entry's value.
    std::function<void(const std::string& value)> selectionChanged;

    /// Linked or not at once.
    void setLinked(bool linked);
    bool linked() const { return linked_; }
    /// Between the unlinked (0) and linked (1) colours, while the field's colours change over.
    void setLinkProgress(double progress);
    double linkProgress() const { return linkProgress_; }
    bool isDarkAppearance() const;
    QColor titleColor() const;
    QColor arrowColor() const;

    /// 70 wide whatever the title, as high as an 11-point title.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    static QFont titleFont(const QFont& base);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showSelection();

    std::vector<PopupValue> items_;
    std::string selection_;
    bool linked_ = false;
    double linkProgress_ = 0;
};

}
