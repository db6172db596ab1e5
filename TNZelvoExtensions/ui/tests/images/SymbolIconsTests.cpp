/*
 * Checks how symbols and pictures become Qt pixmaps: a template takes the palette's text colour,
 * another picture keeps its own colours, is scaled to fit and centred. The template test reduces a
 * rendered pixmap to its opaque pixels through opaquePixels() and compares their colour with the
 * application's palette.
 */
#include "TNZelvoExtensionsUI/SymbolIcons.h"

#include "TNZelvoUITesting/Harness.h"

#include <Platform/Image.h>

#include <QApplication>
#include <QPalette>

#include <gtest/gtest.h>

using namespace TNZelvoExtensionsUI;
using TNZelvoExtensions::SFIcons;
using TNZelvoExtensions::SymbolImages;

namespace {

// The colours of the opaque pixels of a pixmap, and whether any pixel is opaque.
struct Opaque {
    bool any = false;
    bool oneColour = true;
    QRgb colour = 0;
};

Opaque opaquePixels(const QPixmap& pixmap)
{
    Opaque result;
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Half-transparent edge pixels are left out, as their colour may be rounded when alpha
            // is divided out.
            if (qAlpha(pixel) != 255)
                continue;
            // Each opaque pixel is compared with the one before, alpha masked off: red, red, blue
            // fails at the third, 0x0000ff against 0xff0000. With no opaque pixel oneColour stays
            // true, so callers must check `any` first.
            if (result.any && (pixel & 0xffffff) != (result.colour & 0xffffff))
                result.oneColour = false;
            result.any = true;
            result.colour = pixel;
        }
    return result;
}

}

TEST(SymbolIcons, ATemplateSymbolIsDrawnSharpAtTheSizeAskedInThePalettesColour)
{
    TNZelvoUITesting::application();
    const QIcon xmark = sfIcon(SFIcons::xmark);
    ASSERT_FALSE(xmark.isNull());
    const QPixmap normal = xmark.pixmap(QSize(64, 64));
    EXPECT_EQ(normal.size(), QSize(64, 64));
    const auto drawn = opaquePixels(normal);
    ASSERT_TRUE(drawn.any);
    EXPECT_TRUE(drawn.oneColour);
    EXPECT_EQ(QColor(drawn.colour).rgb(), QApplication::palette().color(QPalette::Active, QPalette::WindowText).rgb());

    const auto disabled = opaquePixels(xmark.pixmap(QSize(64, 64), QIcon::Disabled));
    ASSERT_TRUE(disabled.any);
    EXPECT_EQ(QColor(disabled.colour).rgb(), QApplication::palette().color(QPalette::Disabled, QPalette::WindowText).rgb());
}

TEST(SymbolIcons, APictureThatIsNoTemplateKeepsItsColoursAndIsCentred)
{
    TNZelvoUITesting::application();
    Platform::Image red(2, 1, { 255, 0, 0, 255, 255, 0, 0, 255 });
    const QPixmap drawn = pixmap(red, QSize(10, 10), Qt::blue);
    ASSERT_EQ(drawn.size(), QSize(10, 10));
    const QImage image = drawn.toImage().convertToFormat(QImage::Format_ARGB32);
    // Blue here would mean that the tint passed in had been applied to a picture that is no
    // template.
    EXPECT_EQ(image.pixel(5, 5), qRgba(255, 0, 0, 255));
    EXPECT_EQ(qAlpha(image.pixel(5, 0)), 0); // 10 x 5, centred: the top rows stay clear
    EXPECT_TRUE(pixmap(Platform::Image(), QSize(10, 10), Qt::blue).isNull());
    EXPECT_TRUE(icon(nullptr).isNull());
}
