/*
 * Turns platform images into Qt images, pixmaps and icons. An icon holds a PictureIconEngine,
 * which keeps the picture and renders it anew for each size and mode asked for, so no size is
 * fixed when the icon is made. The free pixmap() does the fitting and centring, and tints template
 * images with the colour that templateColor() picks for the mode.
 */
#include "TNZelvoExtensionsUI/SymbolIcons.h"

#include <Platform/Image.h>

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace TNZelvoExtensionsUI {

namespace {

QColor templateColor(QIcon::Mode mode)
{
    // Read from the application palette on each call, so an icon drawn after a theme change takes
    // the new colours.
    const QPalette palette = QApplication::palette();
    switch (mode) {
    case QIcon::Disabled:
        return palette.color(QPalette::Disabled, QPalette::WindowText);
    case QIcon::Selected:
        return palette.color(QPalette::Active, QPalette::HighlightedText);
    default:
        return palette.color(QPalette::Active, QPalette::WindowText);
    }
}

class PictureIconEngine final : public QIconEngine {
public:
    explicit PictureIconEngine(TNZelvoExtensions::SymbolImages::Picture picture)
        : picture_(std::move(picture))
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        // Rendered in device pixels to stay sharp: a 16 by 16 rect at ratio 2 asks for a 32 by 32
        // pixmap, which is then drawn back into the 16 by 16 rect.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap drawn = pixmap(rect.size() * ratio, mode, state);
        if (drawn.isNull())
            return;
        drawn.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect, drawn);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        if (!picture_)
            return {};
        return TNZelvoExtensionsUI::pixmap(*picture_, size, templateColor(mode));
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        // An empty picture would make the divisions below divide by zero.
        if (!picture_ || picture_->isEmpty())
            return {};
        const double scale = std::min(size.width() / picture_->size().width, size.height() / picture_->size().height);
        return QSize(std::max(1, int(std::lround(picture_->size().width * scale))), std::max(1, int(std::lround(picture_->size().height * scale))));
    }

    QIconEngine* clone() const override { return new PictureIconEngine(picture_); }
    QString key() const override { return QStringLiteral("TNZelvoPicture"); }
    bool isNull() override { return !picture_ || picture_->isEmpty(); }

private:
    TNZelvoExtensions::SymbolImages::Picture picture_;
};

}

QImage qImage(const Platform::Image& image)
{
    if (image.isEmpty())
        return {};
    // This QImage only borrows the image's bytes. The conversion to another format allocates new
    // pixels, so the returned image does not depend on the source staying alive.
    QImage straight(image.rgba().data(), image.pixelWidth(), image.pixelHeight(), image.pixelWidth() * 4, QImage::Format_RGBA8888);
    return straight.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QPixmap pixmap(const Platform::Image& image, QSize size, const QColor& color)
{
    if (image.isEmpty() || size.isEmpty())
        return {};
    // The smaller ratio keeps the whole picture inside the box. A 40 by 20 image in 32 by 32 gives
    // min(0.8, 1.6) = 0.8, so it is rendered at 32 by 16 and drawn at (0, 8). The lower bound of 1
    // keeps a very thin image from rounding to nothing.
    const double scale = std::min(size.width() / double(image.pixelWidth()), size.height() / double(image.pixelHeight()));
    const int width = std::max(1, int(std::lround(image.pixelWidth() * scale)));
    const int height = std::max(1, int(std::lround(image.pixelHeight() * scale)));
    auto drawn = image.rendered(width, height);
    if (!drawn)
        return {};
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        painter.drawImage(QPoint((size.width() - width) / 2, (size.height() - height) / 2), qImage(*drawn));
        if (image.isTemplate()) {
            // SourceIn keeps the alpha already drawn and replaces the colour, so the fill tints
            // the shape and leaves the clear margins clear.
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(canvas.rect(), color);
        }
    }
    return QPixmap::fromImage(std::move(canvas));
}

QIcon icon(TNZelvoExtensions::SymbolImages::Picture picture)
{
    // The icon takes ownership of the engine.
    return QIcon(new PictureIconEngine(std::move(picture)));
}

QIcon sfIcon(TNZelvoExtensions::SFIcons which)
{
    return icon(TNZelvoExtensions::SymbolImages::image(which));
}

QIcon sfIcon(TNZelvoExtensions::SymbolImages::SecondName name)
{
    return icon(TNZelvoExtensions::SymbolImages::image(name));
}

}
