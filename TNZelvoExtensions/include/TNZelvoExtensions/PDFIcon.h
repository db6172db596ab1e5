#pragma once

#include <Platform/Forward.h>
#include <Platform/Geometry.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>

namespace Platform {
class Image;
}

namespace TNZelvoExtensions {

/// A PDF document opened for drawing its pages. Immutable once opened; may be drawn from any thread.
class PDFDocument {
public:
    /// Absent when the bytes are no PDF the reader can open (damaged, encrypted, empty).
    static std::shared_ptr<PDFDocument> fromData(const Platform::Data& data);
    static std::shared_ptr<PDFDocument> fromFile(const std::filesystem::path& path);
    ~PDFDocument();

    int pageCount() const;
    /// The page's media box size in points; a page that does not exist has none.
    std::optional<Platform::Size> pageSize(int index) const;

    struct State;
    explicit PDFDocument(std::unique_ptr<State> state);
    const State& state() const { return *state_; }

private:
    std::unique_ptr<State> state_;
};

/// Element icons: the first page of an icon PDF centred on one of four background PDFs, as a bitmap of one
/// pixel per point. The backgrounds and the twelve built-in icons are the library's own artwork (its
/// resources/icons), loaded once on first use and replaceable.
class PDFIcon {
public:
    PDFIcon() = delete;

    /// Canvases: icon and iconDark 128 x 128, palette and paletteDark 256 x 128.
    enum class Background { icon, palette, iconDark, paletteDark };

    class PDFError : public std::runtime_error {
    public:
        enum class Kind { invalidSource, invalidPDF, invalidPDFContext, invalidDataConsumer, failedToCreatePDF, failedToCreatePDFData, failedToCreateImage };
        explicit PDFError(Kind kind);
        Kind kind() const { return kind_; }
        bool operator==(const PDFError& other) const { return kind_ == other.kind_; }

    private:
        Kind kind_;
    };

    using Document = std::shared_ptr<const PDFDocument>;
    using Picture = std::shared_ptr<const Platform::Image>;

    /// The background's first page, then the icon's first page centred on it (cut at the canvas edges).
    /// Throws PDFError: failedToCreatePDFData when the background is missing or has no page (a missing or
    /// unreadable background file acts so), invalidPDF when the icon is absent or has no page,
    /// failedToCreateImage when the bitmap cannot be made.
    static Platform::Image generateImage(Background background, const PDFDocument* iconPDF);

    static Document iconBackgroundImage();
    static Document iconBackgroundDarkImage();
    static Document paletteBackgroundImage();
    static Document paletteBackgroundDarkImage();
    static void setBackground(Background background, Document document);

    /// The built-in icons; null when one cannot be composed (its file missing or unreadable).
    enum class BuiltIn {
        missingIcon, missingIconDark, missingPaletteIcon, missingPaletteIconDark,
        globalIcon, globalIconDark, globalPaletteIcon, globalPaletteIconDark,
        customComponentIcon, customComponentIconDark, customComponentPaletteIcon, customComponentPaletteIconDark,
    };
    static Picture image(BuiltIn icon);
    static void setImage(BuiltIn icon, Picture picture);

    static Picture missingIconImage() { return image(BuiltIn::missingIcon); }
    static Picture missingIconDarkImage() { return image(BuiltIn::missingIconDark); }
    static Picture missingPaletteIconImage() { return image(BuiltIn::missingPaletteIcon); }
    static Picture missingPaletteIconDarkImage() { return image(BuiltIn::missingPaletteIconDark); }
    static Picture globalIconImage() { return image(BuiltIn::globalIcon); }
    static Picture globalIconDarkImage() { return image(BuiltIn::globalIconDark); }
    static Picture globalPaletteIconImage() { return image(BuiltIn::globalPaletteIcon); }
    static Picture globalPaletteIconDarkImage() { return image(BuiltIn::globalPaletteIconDark); }
    static Picture customComponentIconImage() { return image(BuiltIn::customComponentIcon); }
    static Picture customComponentIconDarkImage() { return image(BuiltIn::customComponentIconDark); }
    static Picture customComponentPaletteIconImage() { return image(BuiltIn::customComponentPaletteIcon); }
    static Picture customComponentPaletteIconDarkImage() { return image(BuiltIn::customComponentPaletteIconDark); }
};

}
