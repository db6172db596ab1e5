#pragma once

#include "TNZelvoInspector/view/ItemView.h"

#include <Platform/TaskHandle.h>
#include <Platform/URL.h>
#include <TNZelvoExtensions/ResourceAcceptRule.h>

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QFileDialog;
class QMenu;
class QMimeData;
class QToolButton;

namespace TNZelvoExtensions {
class TNResource;
}

namespace TNZelvoInspector {

class Bindings;
class ImageContextModel;
class RowEnvironment;

/// The image well: shows a picture scaled to fit and takes drops of site resources (the identifiers of the
/// resource library's drag, first non-empty line) and of local files, filtered by the property's accept rule.
/// Drags here carry no file promises, so none is ever dropped.
class ImageDropView : public QWidget {
    Q_OBJECT

public:
    explicit ImageDropView(QWidget* parent = nullptr);

    TNZelvoExtensions::ResourceAcceptRule acceptRule;
    std::function<std::shared_ptr<TNZelvoExtensions::TNResource>(const std::string&)> resourceForId;
    std::function<void(const std::string&)> resourceDropped;
    std::function<void(const std::vector<Platform::URL>&)> urlsDropped;
    std::function<bool()> canRevealResource;
    std::function<void()> revealResource;

    void setImage(const QImage& image);
    const QImage& image() const { return image_; }
    /// Whether an accepted drag is over the well.
    bool isDropTarget() const { return dropTarget_; }

    /// The action a drag of `data` offering `actions` gets: copy or nothing. A drop takes exactly what this
    /// approves.
    Qt::DropAction dragOperation(const QMimeData& data, Qt::DropActions actions) const;
    /// The context menu: "Reveal Resource" while there is a resource to reveal, else none. The caller owns it.
    QMenu* makeMenu();
    /// The menu the last right click opened (it deletes itself when closed).
    QMenu* shownMenu() const;

    /// The first non-empty identifier of a site-resource drag; none without one.
    static std::optional<std::string> siteResourceId(const QMimeData& data);
    /// The MIME format of a site-resource drag.
    static QString siteResourceFormat();

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setDropTarget(bool target);

    QImage image_;
    bool dropTarget_ = false;
    QPointer<QMenu> shownMenu_;
};

/// The row of a resource property: the label, the well and choose and clear buttons. Every change the model
/// signals reloads the picture asynchronously; only the newest load may show its picture.
class ImageVC final : public InspectorItemVC {
    Q_OBJECT

public:
    explicit ImageVC(QWidget* parent = nullptr);
    ~ImageVC() override;

    std::shared_ptr<ImageContextModel> model;
    ImageDropView* imageView() const { return well_; }
    QToolButton* chooseButton() const { return choose_; }
    QToolButton* clearButton() const { return clear_; }
    const std::optional<QImage>& image() const { return image_; }

    void configure(const std::shared_ptr<ImageContextModel>& model, RowEnvironment& environment);
    /// Cancels the load in flight.
    void prepareForReuse();
    /// Starts a load of the model's picture on the main executor, cancelling the one in flight.
    void updateImage();
    /// Opens the file panel (non-blocking); a chosen file goes to the model. Returns the panel.
    QFileDialog* chooseImage();
    void clearImage();

    /// The MIME types the file panel offers for a rule: images, videos and MPEG-4 movies when it accepts
    /// everything, else one per content type of the rule (a family as "image/*").
    static std::vector<std::string> openPanelTypes(const TNZelvoExtensions::ResourceAcceptRule& rule);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setImage(std::optional<QImage> image);
    void placeLabel();

    ImageDropView* well_;
    QToolButton* choose_;
    QToolButton* clear_;
    std::optional<QImage> image_;
    std::optional<Platform::TaskHandle<void>> imageTask_;
    /// Counts loads; a finished load shows its picture only while it is the newest.
    std::uint64_t loadGeneration_ = 0;
    std::unique_ptr<Bindings> bindings_;
};

}
