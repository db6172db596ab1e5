#pragma once

#include <TNZelvoExtensions/SFIcons.h>

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSize>

namespace Platform {
class Image;
}

namespace TNZelvoExtensionsUI {

/// The picture's pixels as a QImage (premultiplied ARGB32); a null QImage for an empty picture.
QImage qImage(const Platform::Image& image);

/// The picture drawn into `size` device pixels (fitted, centred): a vector picture drawn anew at that size,
/// a bitmap scaled. A template picture is filled with `color` wherever it is opaque; other pictures keep
/// their colours. A null pixmap for an empty picture or an empty size.
QPixmap pixmap(const Platform::Image& image, QSize size, const QColor& color);

/// An icon that draws the picture at every size asked. A template picture takes the palette's text colour
/// (its disabled form when the icon is drawn disabled, the highlighted text colour when selected).
QIcon icon(TNZelvoExtensions::SymbolImages::Picture picture);
/// The shared picture of the icon (TNZelvoExtensions::SymbolImages::image), as read now.
QIcon sfIcon(TNZelvoExtensions::SFIcons icon);
QIcon sfIcon(TNZelvoExtensions::SymbolImages::SecondName name);

}
