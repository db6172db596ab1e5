#pragma once

#include <QMessageBox>

namespace TNZelvoExtensionsUI {

/// A message box built in one expression: each setter returns the same alert. Buttons keep the order in which
/// they are added; the first one is the default.
class Alert : public QMessageBox {
public:
    explicit Alert(QWidget* parent = nullptr);

    Alert& setMessageText(const QString& text);
    Alert& setInformativeText(const QString& text);
    /// Adds a button with this title (the button itself is not returned).
    Alert& addingButton(const QString& title);
};

}
