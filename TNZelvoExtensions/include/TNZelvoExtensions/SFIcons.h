#pragma once

#include <memory>
#include <span>
#include <string_view>

namespace Platform {
class Image;
}

namespace TNZelvoExtensions {

/// The interface's small icons. Each has candidate symbol names, the first one known being used.
enum class SFIcons {
    arrowClockwiseCircleFill,
    arrowLeftAndRight,
    characterCursorIbeam,
    chevronLeftForwardslashChevronRight,
    circle,
    document,
    documentBadgeGearshapeFill,
    documentOnDocument,
    exclamationmarkTriangleFill,
    externalDrive,
    flame,
    flameFill,
    folderFill,
    folderFillBadgeGearshape,
    gearshape,
    globe,
    hammerCircle,
    hammerCircleFill,
    heartFill,
    house,
    icloud,
    link,
    listBulletRectanglePortrait,
    macbookAndIphone,
    network,
    noteText,
    paintbrushPointedFill,
    paintpalette,
    photoCircle,
    person,
    personFill,
    photoOnRectangleAngled,
    playRectangleFill,
    questionmarkSquareDashed,
    questionmarkCircle,
    rectangle3GroupFill,
    rectangleGrid1x2,
    rectangleGrid2x2,
    richtextPage,
    richtextPageFill,
    shadow,
    shippingboxFill,
    sparklesRectangleStack,
    squareshape,
    squareDashed,
    squareGrid2x2Fill,
    squareOnSquare,
    squareOnSquareFill,
    starFill,
    tablecells,
    textAlignleft,
    textformatSize,
    textPage,
    trash,
    waveformCircleFill,
    wrenchAndScrewdriver,
    xmark,
};

inline constexpr int sfIconsCount = int(SFIcons::xmark) + 1;

/// The icon's candidate symbol names, in order of preference; never empty.
std::span<const std::string_view> symbolNames(SFIcons icon);

/// Symbol pictures: the library's SVG drawings, "<symbol name>.svg" in the folder `symbols` of its
/// resources (see Platform::resourceFolder). A symbol is a template vector picture: its pixels are the
/// drawing at its own size (24 x 24), and `Platform::Image::rendered` draws it sharp at any other size.
class SymbolImages {
public:
    SymbolImages() = delete;

    using Picture = std::shared_ptr<const Platform::Image>;

    /// The symbol picture of that name, read anew on every call; null when the name is unknown (no such
    /// file) or its file is no drawable SVG.
    static Picture systemSymbol(std::string_view name);
    /// A named picture of the application: "<name>.svg" or "<name>.png" in the folder `images` of the
    /// library's resources; null when there is none.
    static Picture namedImage(std::string_view name);

    /// The first known candidate's symbol; else the named picture of the last candidate; else the symbol
    /// "questionmark.square.dashed"; else (no symbols installed at all) an empty template picture. Made
    /// anew on every call; never null.
    static Picture sfIconImage(SFIcons icon);

    /// The five second names, each starting as the picture of another icon.
    enum class SecondName { homePage, page, codePage, missing, warning };
    /// The icon a second name repeats: house, richtextPage, textPage, squareDashed, exclamationmarkTriangleFill.
    static SFIcons repeatedIcon(SecondName name);

    /// The shared picture of an icon: made once per process (sfIconImage) on its first read or assignment,
    /// then the same object on every read until it is assigned anew. Thread-safe.
    static Picture image(SFIcons icon);
    static void setImage(SFIcons icon, Picture picture);
    /// A second name's shared picture: on its first use it takes the value its icon holds at that moment;
    /// after that the two are independent.
    static Picture image(SecondName name);
    static void setImage(SecondName name, Picture picture);

    static Picture arrowClockwiseCircleFillImage() { return image(SFIcons::arrowClockwiseCircleFill); }
    static Picture arrowLeftAndRightImage() { return image(SFIcons::arrowLeftAndRight); }
    static Picture characterCursorIbeamImage() { return image(SFIcons::characterCursorIbeam); }
    static Picture chevronLeftForwardslashChevronRightImage() { return image(SFIcons::chevronLeftForwardslashChevronRight); }
    static Picture circleImage() { return image(SFIcons::circle); }
    static Picture documentImage() { return image(SFIcons::document); }
    static Picture documentBadgeGearshapeFillImage() { return image(SFIcons::documentBadgeGearshapeFill); }
    static Picture documentOnDocumentImage() { return image(SFIcons::documentOnDocument); }
    static Picture exclamationmarkTriangleFillImage() { return image(SFIcons::exclamationmarkTriangleFill); }
    static Picture externalDriveImage() { return image(SFIcons::externalDrive); }
    static Picture flameImage() { return image(SFIcons::flame); }
    static Picture flameFillImage() { return image(SFIcons::flameFill); }
    static Picture folderImage() { return image(SFIcons::folderFill); }
    static Picture folderFillBadgeGearshapeImage() { return image(SFIcons::folderFillBadgeGearshape); }
    static Picture gearshapeImage() { return image(SFIcons::gearshape); }
    static Picture globeImage() { return image(SFIcons::globe); }
    static Picture hammerCircleImage() { return image(SFIcons::hammerCircle); }
    static Picture hammerCircleFillImage() { return image(SFIcons::hammerCircleFill); }
    static Picture heartFillImage() { return image(SFIcons::heartFill); }
    static Picture houseImage() { return image(SFIcons::house); }
    static Picture icloudImage() { return image(SFIcons::icloud); }
    static Picture linkImage() { return image(SFIcons::link); }
    static Picture listBulletRectanglePortraitImage() { return image(SFIcons::listBulletRectanglePortrait); }
    static Picture macbookAndIphoneImage() { return image(SFIcons::macbookAndIphone); }
    static Picture networkImage() { return image(SFIcons::network); }
    static Picture noteTextImage() { return image(SFIcons::noteText); }
    static Picture paintbrushPointedFillImage() { return image(SFIcons::paintbrushPointedFill); }
    static Picture paintpaletteImage() { return image(SFIcons::paintpalette); }
    static Picture photoCircleImage() { return image(SFIcons::photoCircle); }
    static Picture personImage() { return image(SFIcons::person); }
    static Picture personFillImage() { return image(SFIcons::personFill); }
    static Picture photoOnRectangleAngledImage() { return image(SFIcons::photoOnRectangleAngled); }
    static Picture playRectangleFillImage() { return image(SFIcons::playRectangleFill); }
    static Picture questionmarkSquareDashedImage() { return image(SFIcons::questionmarkSquareDashed); }
    static Picture questionmarkCircleImage() { return image(SFIcons::questionmarkCircle); }
    static Picture rectangle3GroupFillImage() { return image(SFIcons::rectangle3GroupFill); }
    static Picture rectangleGrid1x2Image() { return image(SFIcons::rectangleGrid1x2); }
    static Picture rectangleGrid2x2Image() { return image(SFIcons::rectangleGrid2x2); }
    static Picture richtextPageImage() { return image(SFIcons::richtextPage); }
    static Picture richtextPageFillImage() { return image(SFIcons::richtextPageFill); }
    static Picture shadowImage() { return image(SFIcons::shadow); }
    static Picture shippingboxFillImage() { return image(SFIcons::shippingboxFill); }
    static Picture globalImage() { return image(SFIcons::sparklesRectangleStack); }
    static Picture squareshapeImage() { return image(SFIcons::squareshape); }
    static Picture squareDashedImage() { return image(SFIcons::squareDashed); }
    static Picture squareGrid2x2FillImage() { return image(SFIcons::squareGrid2x2Fill); }
    static Picture squareOnSquareImage() { return image(SFIcons::squareOnSquare); }
    static Picture squareOnSquareFillImage() { return image(SFIcons::squareOnSquareFill); }
    static Picture starFillImage() { return image(SFIcons::starFill); }
    static Picture tablecellsImage() { return image(SFIcons::tablecells); }
    static Picture textAlignleftImage() { return image(SFIcons::textAlignleft); }
    static Picture textformatSizeImage() { return image(SFIcons::textformatSize); }
    static Picture textPageImage() { return image(SFIcons::textPage); }
    static Picture trashImage() { return image(SFIcons::trash); }
    static Picture waveformCircleFillImage() { return image(SFIcons::waveformCircleFill); }
    static Picture wrenchAndScrewdriverImage() { return image(SFIcons::wrenchAndScrewdriver); }
    static Picture xmarkImage() { return image(SFIcons::xmark); }

    static Picture homePageImage() { return image(SecondName::homePage); }
    static Picture pageImage() { return image(SecondName::page); }
    static Picture codePageImage() { return image(SecondName::codePage); }
    static Picture missingImage() { return image(SecondName::missing); }
    static Picture warningImage() { return image(SecondName::warning); }
};

}
