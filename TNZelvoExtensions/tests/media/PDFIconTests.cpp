/*
 * Draws small PDFs with cairo and checks where PDFIcon::generateImage places their first page on
 * the icon and palette backgrounds. Solid colours make the placement readable from single pixels.
 * Further tests cover the errors for missing or damaged documents and the built-in icons, which
 * are saved for viewing. The backgrounds are shared by the whole program, so the test that
 * replaces one puts it back before it ends.
 */
#include "TNZelvoExtensions/PDFIcon.h"

#include <Platform/Image.h>

#include <TestSupport/Files.h>

#include <cairo-pdf.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace TNZelvoExtensions;
using TestSupport::ScratchFolder;

namespace {

// The width and height are in points, the unit of cairo's PDF surfaces, and the colour parts run
// from 0 to 1.
struct Page {
    double width, height;
    double red, green, blue;
};

// A PDF drawn by cairo: each page filled whole with its colour.
std::shared_ptr<PDFDocument> pdfOf(const ScratchFolder& folder, const std::vector<Page>& pages)
{
    // The name is fixed, so a second call with the same folder writes over the first PDF.
    auto path = folder / "drawn.pdf";
    // The size of the first page is needed to create the surface, so the list must not be empty.
    cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), pages[0].width, pages[0].height);
    cairo_t* cairo = cairo_create(surface);
    for (const auto& page : pages) {
        // Has to come before anything is drawn on the page, as cairo applies the size to the
        // current page while it is still blank.
        cairo_pdf_surface_set_size(surface, page.width, page.height);
        cairo_set_source_rgb(cairo, page.red, page.green, page.blue);
        cairo_paint(cairo);
        cairo_show_page(cairo);
    }
    cairo_destroy(cairo);
    // Finishing writes the end of the PDF. Reading the file before this would find an incomplete
    // document.
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    return PDFDocument::fromFile(path);
}

// The limits leave room for small colour differences from rendering, while alpha must be fully
// opaque.
bool isRed(std::uint32_t pixel)
{
    return pixel >> 24 > 200 && ((pixel >> 16) & 0xFF) < 40 && ((pixel >> 8) & 0xFF) < 40 && (pixel & 0xFF) == 255;
}

// Gives the kind of the error that the body throws. When nothing is thrown it returns
// invalidSource, which no caller here expects, so a missing error shows up as a mismatch.
PDFIcon::PDFError::Kind errorOf(const std::function<void()>& body)
{
    try {
        body();
    } catch (const PDFIcon::PDFError& error) {
        return error.kind();
    }
    return PDFIcon::PDFError::Kind::invalidSource;
}

}

TEST(PDFIcon, TheIconIsCentredOnEveryBackground)
{
    ScratchFolder folder;
    // The second page is blue, so that drawing it by mistake would be visible in the scan below.
    auto icon = pdfOf(folder, { { 64, 64, 1, 0, 0 }, { 64, 64, 0, 0, 1 } });
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->pageCount(), 2);
    struct Row {
        PDFIcon::Background background;
        int width, left;
    };
    // The left edge follows from centring 64 pixels: (128 - 64) / 2 = 32 and (256 - 64) / 2 = 96.
    // All canvases are 128 high, so the icon covers rows 32 to 95 on each of them.
    for (const auto& row : { Row { PDFIcon::Background::icon, 128, 32 }, { PDFIcon::Background::iconDark, 128, 32 },
             { PDFIcon::Background::palette, 256, 96 }, { PDFIcon::Background::paletteDark, 256, 96 } }) {
        SCOPED_TRACE(row.width);
        auto image = PDFIcon::generateImage(row.background, icon.get());
        EXPECT_EQ(image.size(), (Platform::Size { double(row.width), 128 }));
        // The first and last pixels of the icon are red and their neighbours just outside are not,
        // which fixes both position and size.
        EXPECT_TRUE(isRed(image.pixel(row.left, 32)));
        EXPECT_TRUE(isRed(image.pixel(row.left + 63, 95)));
        EXPECT_FALSE(isRed(image.pixel(row.left - 1, 32)));
        EXPECT_FALSE(isRed(image.pixel(row.left, 31)));
        EXPECT_FALSE(isRed(image.pixel(row.left + 64, 96)));
        // Steps of 7 are enough, since a page of 64 x 64 cannot fall between the samples. The mask
        // drops alpha and looks for pure blue.
        for (int x = 0; x < row.width; x += 7)
            for (int y = 0; y < 128; y += 7)
                EXPECT_FALSE((image.pixel(x, y) & 0xFFFFFF00) == 0x0000FF00) << "the second page is never drawn";
    }
    // Larger than the canvas: cut at its edges, the canvas keeps its size.
    auto large = pdfOf(folder, { { 400, 300, 1, 0, 0 } });
    auto cut = PDFIcon::generateImage(PDFIcon::Background::icon, large.get());
    EXPECT_EQ(cut.size(), (Platform::Size { 128, 128 }));
    // Shrunk to fit, the page would be 128 x 96 and leave this corner to the background. Red here
    // shows that it was cut instead.
    EXPECT_TRUE(isRed(cut.pixel(0, 0)));
}

TEST(PDFIcon, MissingOrDamagedDocumentsAreErrors)
{
    EXPECT_EQ(errorOf([] { PDFIcon::generateImage(PDFIcon::Background::icon, nullptr); }), PDFIcon::PDFError::Kind::invalidPDF);
    EXPECT_FALSE(PDFDocument::fromData(Platform::dataFromString("%PDF-1.4 not really")));
    EXPECT_FALSE(PDFDocument::fromData({}));

    // Kept so that the background can be put back after the test has removed it.
    auto original = PDFIcon::paletteBackgroundImage();
    ASSERT_TRUE(original) << "the library's own artwork is found";
    ScratchFolder folder;
    auto icon = pdfOf(folder, { { 64, 64, 1, 0, 0 } });
    PDFIcon::setBackground(PDFIcon::Background::palette, nullptr);
    // The icon is valid here, so the error comes from the missing background and has another kind
    // than a missing icon.
    EXPECT_EQ(errorOf([&] { PDFIcon::generateImage(PDFIcon::Background::palette, icon.get()); }), PDFIcon::PDFError::Kind::failedToCreatePDFData);
    // Restores the shared background, which other tests in this program also draw on.
    PDFIcon::setBackground(PDFIcon::Background::palette, original);
    EXPECT_NO_THROW(PDFIcon::generateImage(PDFIcon::Background::palette, icon.get()));
}

TEST(PDFIcon, BuiltInIconsAreMadeOnceAndSaved)
{
    auto first = PDFIcon::globalPaletteIconImage();
    ASSERT_TRUE(first);
    EXPECT_EQ(PDFIcon::globalPaletteIconImage(), first) << "the same object";
    EXPECT_EQ(first->size(), (Platform::Size { 256, 128 }));
    EXPECT_EQ(PDFIcon::missingIconDarkImage()->size(), (Platform::Size { 128, 128 }));
    // Saved for looking at: build/<preset>/icon-previews.
    auto folder = std::filesystem::path(ZELVO_BINARY_DIR) / "icon-previews";
    std::filesystem::create_directories(folder);
    // Casts 0 to 11 to BuiltIn, so the values must run on without a gap. A value added after 11 is
    // not covered until this bound is raised.
    for (int i = 0; i < 12; ++i) {
        auto picture = PDFIcon::image(PDFIcon::BuiltIn(i));
        ASSERT_TRUE(picture) << i;
        auto png = picture->pngData();
        std::ofstream(folder / ("builtin-" + std::to_string(i) + ".png"), std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    }
}
