#pragma once

#include "TNMarketplace/Marketplace.h"
#include "TNMarketplace/MarketplacePictures.h"

#include <Platform/Cancellable.h>

#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>

class QToolButton;
class QVariantAnimation;

namespace TNMarketplace {

/// One tile of the New Project grid: the picture above the title and the second line, an information button
/// for add-ons with a marketplace page. The widget reaches `margin` beyond the tile on every side, room for
/// the hover zoom and the shadow; the tile itself (its frame) takes pointer events and shows the pointing
/// hand. Texts are drawn as plain text, one line each, cut with an ellipsis when too long.
class MarketplaceItemView final : public QWidget {
public:
    static constexpr int margin = 12;
    /// While hovered: picture and tile zoomed by this, shadow radius and offset 5 (3 otherwise).
    static constexpr double hoverScale = 1.03;
    static constexpr int hoverDurationMs = 200;

    MarketplaceItemView(std::shared_ptr<MarketplacePictures> pictures, QWidget* parent = nullptr);
    ~MarketplaceItemView() override;

    /// Shows `project`, unhovered (a rebuild gives every tile a new identity). The picture is kept when the
    /// new record's picture comes from the same place.
    void setProject(const Marketplace::Addon& project);
    const Marketplace::Addon& project() const { return project_; }

    /// Places the tile's frame at `frame` (parent coordinates); the widget covers it with its margin.
    void setFrame(const QRect& frame);
    /// The tile's frame in the widget's own coordinates.
    QRect frame() const;
    /// The tile's height for a column `width` wide: the picture at 297 : 167 and the two text lines.
    static int heightForWidth(int width, const QFont& font);

    /// Called with the tile's record when the tile is clicked (not its information button).
    std::function<void(const Marketplace::Addon&)> onOpen;

    bool isHovering() const { return hovering_; }
    /// Hover progress from 0 to 1 as the change animates.
    double hoverProgress() const { return progress_; }
    /// True once a picture shows; false while it is the grey rectangle.
    bool hasPicture() const { return !picture_.isNull(); }
    /// Null when the add-on has no marketplace link.
    QToolButton* infoButton() const;
    /// The texts as drawn: cut to the width they have.
    QString shownTitle() const;
    QString shownSecondLine() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setHovering(bool hovering);
    void requestPicture();
    void openInfoPage() const;
    void updateInfoIcon();
    QRect pictureRect() const;
    QRect textRect() const;
    int picturePixelSize() const;

    std::shared_ptr<MarketplacePictures> pictures_;
    Marketplace::Addon project_;
    TilePictureSource source_;
    int requestedSize_ = 0;
    QImage picture_;
    Platform::AnyCancellable pictureLoad_;
    QWidget* hitArea_;
    QToolButton* info_;
    QVariantAnimation* hoverAnimation_;
    bool hovering_ = false;
    bool pressed_ = false;
    double progress_ = 0;
    QImage shadow_;
    QSize shadowSize_;
    double shadowRadius_ = -1;
};

}
