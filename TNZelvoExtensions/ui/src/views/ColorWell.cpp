/*
 * Shows a colour in a button and edits it in one colour dialog shared by all wells. active() holds
 * the single well the dialog currently works for: activate() hands that role over, panelMoved()
 * takes in the dialog's colours, and deactivate() reports the final colour if it has moved.
 * Colours set from code go into the dialog with its signals blocked, so they do not come back as
 * edits.
 */
#include "TNZelvoExtensionsUI/ColorWell.h"

#include "TNZelvoExtensionsUI/ColorRoles.h"

#include <QApplication>
#include <QColorDialog>
#include <QPainter>
#include <QPointer>

namespace TNZelvoExtensionsUI {

QColor toQColor(const Platform::Color& color)
{
    return QColor::fromRgbF(float(color.red), float(color.green), float(color.blue), float(color.alpha));
}

Platform::Color toPlatformColor(const QColor& color)
{
    const QColor rgb = color.toRgb();
    return Platform::Color { rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF() };
}

namespace {

QPointer<ColorWell>& active()
{
    static QPointer<ColorWell> well;
    return well;
}

QPointer<QColorDialog>& panel()
{
    // A QPointer turns null when the dialog is deleted, and ColorPanel::dialog() then builds a new
    // one.
    static QPointer<QColorDialog> dialog;
    return dialog;
}

}

QColorDialog& ColorPanel::dialog()
{
    if (!panel()) {
        auto* dialog = new QColorDialog();
        dialog->setOptions(QColorDialog::ShowAlphaChannel | QColorDialog::DontUseNativeDialog);
        dialog->setModal(false);
        dialog->setWindowTitle(QObject::tr("Colors"));
        // The handlers look up the active well on each signal, so one connection serves whichever
        // well holds the dialog.
        QObject::connect(dialog, &QColorDialog::currentColorChanged, dialog, [](const QColor& color) {
            if (auto* well = active().data())
                well->panelMoved(color);
        });
        QObject::connect(dialog, &QDialog::finished, dialog, [](int) {
            if (auto* well = active().data())
                well->deactivate();
        });
        // The panel belongs to no window: it goes with the application.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, dialog, &QObject::deleteLater);
        panel() = dialog;
    }
    return *panel();
}

ColorWell* ColorPanel::activeWell() { return active().data(); }

ColorWell::ColorWell(QWidget* parent)
    : QAbstractButton(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] { activate(); });
}

ColorWell::~ColorWell()
{
    // A well destroyed while active gives up the dialog without calling colorCommitted, even if
    // its colour had moved.
    if (active() == this)
        active() = nullptr;
}

void ColorWell::setColor(const QColor& color)
{
    color_ = color;
    if (isActive()) {
        QSignalBlocker blocker(ColorPanel::dialog());
        ColorPanel::dialog().setCurrentColor(color);
    }
    update();
}

void ColorWell::activate()
{
    if (isActive())
        return;
    // Must come before active() changes, because deactivate() does nothing for a well that is not
    // active. The previous well thus commits its colour before this one takes over.
    if (auto* previous = active().data())
        previous->deactivate();
    QColorDialog& dialog = ColorPanel::dialog();
    moved_ = false;
    {
        // The dialog still shows the last well's colour; loading this one must not count as a
        // move.
        QSignalBlocker blocker(dialog);
        dialog.setCurrentColor(color_);
    }
    active() = this;
    dialog.show();
    dialog.raise();
    update();
}

void ColorWell::deactivate()
{
    if (!isActive())
        return;
    // Both active() and moved_ are reset before the callback, so code run from colorCommitted can
    // activate a well again, and a nested deactivate() returns without committing twice.
    active() = nullptr;
    const bool moved = std::exchange(moved_, false);
    update();
    if (moved && colorCommitted)
        colorCommitted(color_);
}

bool ColorWell::isActive() const { return active() == this; }

void ColorWell::panelMoved(const QColor& color)
{
    // A report of the colour already held does not set moved_, so opening and closing the panel
    // commits nothing.
    if (color == color_)
        return;
    color_ = color;
    moved_ = true;
    update();
    if (colorChanging)
        colorChanging(color);
}

QSize ColorWell::sizeHint() const { return { 44, 24 }; }

void ColorWell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the one-pixel outline on whole pixels and inside the widget.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(isActive() ? accentColor(palette()) : palette().color(QPalette::Mid), isActive() ? 2 : 1));
    painter.setBrush(palette().color(QPalette::Button));
    painter.drawRoundedRect(frame, 4, 4);

    const QRectF swatch = frame.adjusted(4, 4, -4, -4);
    // A checkerboard shows through a translucent colour.
    if (color_.alpha() < 255) {
        painter.save();
        painter.setClipRect(swatch);
        const int cell = 4;
        // The parity of column plus row picks the shade: the cell at (4, 4) gives 1 + 1 and is
        // white, the one at (8, 4) gives 2 + 1 and is grey. The clip trims cells that reach past
        // the swatch.
        for (int y = int(swatch.top()); y < swatch.bottom(); y += cell)
            for (int x = int(swatch.left()); x < swatch.right(); x += cell)
                painter.fillRect(QRect(x, y, cell, cell), ((x / cell + y / cell) % 2) ? QColor(200, 200, 200) : Qt::white);
        painter.restore();
    }
    QColor fill = color_;
    // Scales the colour's own alpha, so a translucent colour at 0.6 is drawn at 0.3.
    if (!isEnabled())
        fill.setAlphaF(fill.alphaF() * 0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRect(swatch);
}

}
