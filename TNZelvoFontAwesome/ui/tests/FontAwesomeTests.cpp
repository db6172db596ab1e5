/*
 * Checks that the icon modifier puts a label into the FontAwesome family at a given or default
 * size, and that a glyph is really painted. The fixture first brings up the application and
 * registers the font file, because matching the family depends on both. The tests then inspect the
 * label's font and, in one case, its pixels.
 */
#include "TNZelvoFontAwesomeUI/FontAwesome.h"

#include "TNZelvoFontAwesome/Resources.h"
#include "TNZelvoUITesting/Harness.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QLabel>

#include <gtest/gtest.h>

using namespace TNZelvoFontAwesomeUI;

namespace {

class FontAwesomeView : public ::testing::Test {
protected:
    void SetUp() override
    {
        TNZelvoUITesting::application();
        // The static runs the registration once per process. addApplicationFont gives -1 on
        // failure, and that result is kept, so every later test of the fixture fails too.
        static bool registered = [] {
            auto file = TNZelvoFontAwesome::fontAwesomeDir_v4_7_0().fileSystemPath() / "fonts" / "fontawesome-webfont.ttf";
            return QFontDatabase::addApplicationFont(QString::fromStdString(file.string())) >= 0;
        }();
        ASSERT_TRUE(registered);
    }
};

int inkedPixels(const QImage& image, QRgb background)
{
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            inked += image.pixel(x, y) != background;
    return inked;
}

}

TEST_F(FontAwesomeView, LabelDrawsTheGlyph)
{
    QLabel label(QString(QChar(0xf015)));
    label.setAutoFillBackground(true);
    fontAwesome(label, 14);
    // QFontInfo describes the font Qt matched, while label.font() only repeats the request, so a
    // missing font shows up here.
    QFontInfo info(label.font());
    EXPECT_EQ(info.family(), "FontAwesome");
    EXPECT_EQ(info.pointSize(), 14) << "the matched font, rounded to whole pixels";
    EXPECT_DOUBLE_EQ(label.font().pointSizeF(), 14);

    label.resize(label.sizeHint());
    // RGB32 pixels read back fully opaque, as does rgb() below, so untouched pixels compare equal
    // to the background.
    QImage picture = label.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QRgb background = label.palette().color(QPalette::Window).rgb();
    EXPECT_GT(inkedPixels(picture, background), 20) << "the house glyph is drawn, not an empty box";

    // The same code point in the ordinary font has no glyph to show.
    QLabel plain(QString(QChar(0xf015)));
    plain.setAutoFillBackground(true);
    // Images of different sizes are never equal, so the sizes must match for the comparison to be
    // about the drawing.
    plain.resize(label.size());
    QImage plainPicture = plain.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_NE(picture, plainPicture);
}

TEST_F(FontAwesomeView, DefaultSizeIsTheApplicationFontSize)
{
    FontAwesome modifier;
    EXPECT_DOUBLE_EQ(modifier.size, QApplication::font().pointSizeF());
    QLabel label;
    modifier.apply(label);
    EXPECT_EQ(label.font().family(), "FontAwesome");
    EXPECT_DOUBLE_EQ(label.font().pointSizeF(), QApplication::font().pointSizeF());
}
