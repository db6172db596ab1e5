#pragma once

class QWidget;

namespace TNZelvoFontAwesomeUI {

/// Draws a widget's text in the icon font: family "FontAwesome" at `size` points. It registers no font:
/// the host makes the font available to the application.
struct FontAwesome {
    /// At the application's standard font size. Needs the application object.
    FontAwesome();
    explicit FontAwesome(double size) : size(size) { }

    double size;
    void apply(QWidget& widget) const;
};

/// Applies FontAwesome at `size` points to `widget`.
void fontAwesome(QWidget& widget, double size);

}
