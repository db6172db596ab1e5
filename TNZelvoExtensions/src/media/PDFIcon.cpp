/*
 * Opens PDF documents through poppler and composes icon bitmaps from them: a background page drawn
 * at the origin, then the icon's first page centred on top, rendered by cairo and converted to
 * straight RGBA. Backgrounds and built-in pictures live in two process-wide tables that are filled
 * on first request, and the setters put a replacement in a slot and mark it as filled. Counting,
 * measuring and drawing pages lock the document's own mutex, so one document can be shared between
 * threads. The tables have separate mutexes for their slots.
 */
#include "TNZelvoExtensions/PDFIcon.h"

#include <Platform/Image.h>
#include <Platform/ResourceFolder.h>

#include <cairo.h>
#include <poppler.h>

#include <array>
#include <fstream>
#include <iterator>
#include <mutex>

namespace TNZelvoExtensions {

struct PDFDocument::State {
    Platform::Data bytes; // poppler reads from it for the document's lifetime
    PopplerDocument* document = nullptr;
    // poppler documents are not safe for drawing from several threads at once.
    mutable std::mutex mutex;

    // The destructor body runs before the members are destroyed, so the document is released while
    // its bytes still exist.
    ~State()
    {
        if (document)
            g_object_unref(document);
    }
};

PDFDocument::PDFDocument(std::unique_ptr<State> state)
    : state_(std::move(state))
{
}

PDFDocument::~PDFDocument() = default;

std::shared_ptr<PDFDocument> PDFDocument::fromData(const Platform::Data& data)
{
    if (data.empty())
        return nullptr;
    auto state = std::make_unique<State>();
    // The copy comes first because g_bytes_new_static keeps just a pointer. It must point into the
    // state's own buffer, not the caller's, and that buffer stays put when the unique_ptr is moved
    // into the PDFDocument.
    state->bytes = data;
    GBytes* bytes = g_bytes_new_static(state->bytes.data(), state->bytes.size());
    GError* error = nullptr;
    state->document = poppler_document_new_from_bytes(bytes, nullptr, &error);
    g_bytes_unref(bytes);
    // A failed open leaves a GError that this function must free. The state then goes out of scope
    // with a null document, which its destructor accepts.
    if (!state->document) {
        if (error)
            g_error_free(error);
        return nullptr;
    }
    return std::make_shared<PDFDocument>(std::move(state));
}

std::shared_ptr<PDFDocument> PDFDocument::fromFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return nullptr;
    // The stream-buffer iterators copy raw bytes without skipping whitespace. An empty file gives
    // empty data, which fromData turns into null.
    return fromData(Platform::Data(std::istreambuf_iterator<char>(in), {}));
}

int PDFDocument::pageCount() const
{
    std::lock_guard lock(state_->mutex);
    return poppler_document_get_n_pages(state_->document);
}

std::optional<Platform::Size> PDFDocument::pageSize(int index) const
{
    std::lock_guard lock(state_->mutex);
    // Asks poppler directly instead of calling pageCount(), which would lock the same
    // non-recursive mutex a second time. Valid indexes run from 0 to the page count minus one.
    if (index < 0 || index >= poppler_document_get_n_pages(state_->document))
        return std::nullopt;
    PopplerPage* page = poppler_document_get_page(state_->document, index);
    if (!page)
        return std::nullopt;
    double width = 0, height = 0;
    poppler_page_get_size(page, &width, &height);
    g_object_unref(page);
    return Platform::Size { width, height };
}

namespace {

const char* errorText(PDFIcon::PDFError::Kind kind)
{
    switch (kind) {
    case PDFIcon::PDFError::Kind::invalidSource:
        return "invalid PDF source";
    case PDFIcon::PDFError::Kind::invalidPDF:
        return "the icon is no PDF with a page";
    case PDFIcon::PDFError::Kind::invalidPDFContext:
        return "invalid PDF context";
    case PDFIcon::PDFError::Kind::invalidDataConsumer:
        return "invalid data consumer";
    case PDFIcon::PDFError::Kind::failedToCreatePDF:
        return "failed to create the PDF";
    case PDFIcon::PDFError::Kind::failedToCreatePDFData:
        return "the background has no page";
    case PDFIcon::PDFError::Kind::failedToCreateImage:
        return "failed to create the icon bitmap";
    }
    return "PDF error";
}

// Draws page 0 at the current origin, unscaled. False when the document has no page.
bool drawFirstPage(const PDFDocument& document, cairo_t* cairo)
{
    const auto& state = document.state();
    // Held until rendering is done, so a caller must not already hold this document's mutex.
    std::lock_guard lock(state.mutex);
    if (poppler_document_get_n_pages(state.document) < 1)
        return false;
    PopplerPage* page = poppler_document_get_page(state.document, 0);
    if (!page)
        return false;
    poppler_page_render(page, cairo);
    g_object_unref(page);
    return true;
}

// The name "palette" becomes icons/palette.pdf below the resource folder. Without a folder the
// path is empty, which fromFile cannot open, so the caller ends up with a null document.
std::filesystem::path iconFile(const char* name)
{
    static const int anchor = 0;
    auto folder = Platform::resourceFolder("TNZelvoExtensions", &anchor);
    return folder ? *folder / "icons" / (std::string(name) + ".pdf") : std::filesystem::path();
}

struct Backgrounds {
    std::mutex mutex;
    std::array<PDFIcon::Document, 4> documents;
    // Kept apart from the documents because null is a valid outcome: a slot that is loaded but
    // null failed to open, or was set to null, and is not read from disk again.
    std::array<bool, 4> loaded {};
};

Backgrounds& backgrounds()
{
    static Backgrounds shared;
    return shared;
}

// Indexed by the numeric value of Background, so the order here must follow the enumerators.
constexpr std::array<const char*, 4> backgroundNames { "icon", "palette", "iconDark", "paletteDark" };

PDFIcon::Document background(PDFIcon::Background which)
{
    auto& all = backgrounds();
    auto index = static_cast<std::size_t>(which);
    // The lock also covers reading the file, so threads that ask at the same time wait and the
    // file is read once.
    std::lock_guard lock(all.mutex);
    if (!all.loaded[index]) {
        all.documents[index] = PDFDocument::fromFile(iconFile(backgroundNames[index]));
        all.loaded[index] = true;
    }
    return all.documents[index];
}

struct BuiltInIcon {
    const char* name;
    PDFIcon::Background background;
};

// Indexed by the numeric value of BuiltIn. The length must match the two arrays in BuiltIns, which
// use the same index.
constexpr std::array<BuiltInIcon, 12> builtInIcons { {
    { "missingIcon", PDFIcon::Background::icon },
    { "missingIcon-dark", PDFIcon::Background::iconDark },
    { "missingPaletteIcon", PDFIcon::Background::palette },
    { "missingPaletteIcon-dark", PDFIcon::Background::paletteDark },
    { "globalIcon", PDFIcon::Background::icon },
    { "globalIcon-dark", PDFIcon::Background::iconDark },
    { "globalPaletteIcon", PDFIcon::Background::palette },
    { "globalPaletteIcon-dark", PDFIcon::Background::paletteDark },
    { "customComponentIcon", PDFIcon::Background::icon },
    { "customComponentIcon-dark", PDFIcon::Background::iconDark },
    { "customComponentPaletteIcon", PDFIcon::Background::palette },
    { "customComponentPaletteIcon-dark", PDFIcon::Background::paletteDark },
} };

// The once flag decides who draws a picture. The mutex guards the slots themselves, since setImage
// may write one while image() reads it.
struct BuiltIns {
    std::array<std::once_flag, 12> once;
    std::mutex mutex;
    std::array<PDFIcon::Picture, 12> pictures;
};

BuiltIns& builtIns()
{
    static BuiltIns shared;
    return shared;
}

}

PDFIcon::PDFError::PDFError(Kind kind)
    : std::runtime_error(errorText(kind))
    , kind_(kind)
{
}

Platform::Image PDFIcon::generateImage(Background which, const PDFDocument* iconPDF)
{
    const int width = which == Background::palette || which == Background::paletteDark ? 256 : 128;
    const int height = 128;
    // This shared pointer keeps the background alive while it is drawn, even if setBackground
    // replaces the slot meanwhile.
    auto backgroundDocument = background(which);
    if (!backgroundDocument || backgroundDocument->pageCount() < 1)
        throw PDFError(PDFError::Kind::failedToCreatePDFData);
    if (!iconPDF || iconPDF->pageCount() < 1)
        throw PDFError(PDFError::Kind::invalidPDF);
    auto iconSize = *iconPDF->pageSize(0);

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        // Cairo reports failure through an error object rather than a null pointer, so the failed
        // surface is still destroyed.
        cairo_surface_destroy(surface);
        throw PDFError(PDFError::Kind::failedToCreateImage);
    }
    cairo_t* cairo = cairo_create(surface);
    if (cairo_status(cairo) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(cairo);
        cairo_surface_destroy(surface);
        throw PDFError(PDFError::Kind::failedToCreateImage);
    }
    // The canvas clips whatever lies outside it.
    drawFirstPage(*backgroundDocument, cairo);
    // Centres the icon without scaling it: a 64 x 64 page on the 256 x 128 canvas is moved by 96
    // and 32. A page larger than the canvas gets a negative offset and is cropped equally on
    // opposite sides.
    cairo_translate(cairo, (width - iconSize.width) * 0.5, (height - iconSize.height) * 0.5);
    drawFirstPage(*iconPDF, cairo);
    cairo_destroy(cairo);
    // Pending drawing must be finished before the pixels are read directly from memory.
    cairo_surface_flush(surface);

    // Cairo's pixels are premultiplied 32-bit words; a picture holds straight RGBA bytes.
    std::vector<std::uint8_t> rgba(std::size_t(width) * std::size_t(height) * 4);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // Rows may be padded, so they are stepped by the stride in bytes and not by width * 4.
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * std::size_t(stride));
        for (int x = 0; x < width; ++x) {
            std::uint32_t pixel = row[x];
            std::uint32_t alpha = pixel >> 24;
            // Divides by alpha with rounding: channel 64 at alpha 128 gives (16320 + 64) / 128 =
            // 128. Alpha 0 yields 0, which avoids a division by zero.
            auto unpremultiply = [alpha](std::uint32_t channel) -> std::uint8_t { return alpha ? std::uint8_t((channel * 255 + alpha / 2) / alpha) : 0; };
            auto* out = &rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
            out[0] = unpremultiply((pixel >> 16) & 0xFF);
            out[1] = unpremultiply((pixel >> 8) & 0xFF);
            out[2] = unpremultiply(pixel & 0xFF);
            out[3] = std::uint8_t(alpha);
        }
    }
    cairo_surface_destroy(surface);
    return Platform::Image(width, height, std::move(rgba));
}

PDFIcon::Document PDFIcon::iconBackgroundImage()
{
    return background(Background::icon);
}

PDFIcon::Document PDFIcon::iconBackgroundDarkImage()
{
    return background(Background::iconDark);
}

PDFIcon::Document PDFIcon::paletteBackgroundImage()
{
    return background(Background::palette);
}

PDFIcon::Document PDFIcon::paletteBackgroundDarkImage()
{
    return background(Background::paletteDark);
}

// A null document counts as loaded too, so the file is not consulted afterwards. Built-in pictures
// that are already drawn keep their old background.
void PDFIcon::setBackground(Background which, Document document)
{
    auto& all = backgrounds();
    auto index = static_cast<std::size_t>(which);
    std::lock_guard lock(all.mutex);
    all.documents[index] = std::move(document);
    all.loaded[index] = true;
}

PDFIcon::Picture PDFIcon::image(BuiltIn icon)
{
    auto& all = builtIns();
    auto index = static_cast<std::size_t>(icon);
    // A missing file or a PDFError still completes the call, so the slot stays null and is not
    // tried again. Another exception would leave the flag unset, and the next caller would retry.
    std::call_once(all.once[index], [&] {
        Picture picture;
        if (auto document = PDFDocument::fromFile(iconFile(builtInIcons[index].name))) {
            try {
                picture = std::make_shared<const Platform::Image>(generateImage(builtInIcons[index].background, document.get()));
            } catch (const PDFError&) {
            }
        }
        // Taken just for the store, so drawing one icon does not block access to the others.
        std::lock_guard lock(all.mutex);
        all.pictures[index] = std::move(picture);
    });
    std::lock_guard lock(all.mutex);
    return all.pictures[index];
}

void PDFIcon::setImage(BuiltIn icon, Picture picture)
{
    auto& all = builtIns();
    auto index = static_cast<std::size_t>(icon);
    // Uses up the flag so that a later image() does not draw over this picture. If a drawing is
    // under way, the call waits for it, and the picture given here then replaces the result.
    std::call_once(all.once[index], [] { });
    std::lock_guard lock(all.mutex);
    all.pictures[index] = std::move(picture);
}

}
