/*
 * Builds the top-level window with the project grid above a refresh and a visit button, and passes
 * clicks and closing on to callbacks set by its owner. It centres itself the first time it is
 * shown. Dragging the background moves it: a press stores the pointer's offset, moves apply it and
 * the release clears it.
 */
#include "TNMarketplace/views/TNNewProjectWindow.h"

#include "TNMarketplace/MarketplaceModel.h"
#include "TNMarketplace/views/MarketplaceView.h"
#include "views/Localized.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace TNMarketplace {

TNNewProjectWindow::TNNewProjectWindow(std::shared_ptr<MarketplaceModel> model, std::shared_ptr<MarketplacePictures> pictures)
    : QWidget(nullptr, Qt::Window)
    , grid_(new MarketplaceView(std::move(model), std::move(pictures)))
    , refresh_(new QPushButton(localized("Refresh")))
    , visit_(new QPushButton(localized("Visit Marketplace")))
{
    setWindowTitle(localized("New Project"));
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 12);
    layout->setSpacing(8);
    // The stretch gives the grid the extra height; the button row keeps its own.
    layout->addWidget(grid_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(16, 0, 16, 0);
    buttons->addWidget(refresh_);
    buttons->addStretch(1);
    buttons->addWidget(visit_);
    layout->addLayout(buttons);
    connect(refresh_, &QPushButton::clicked, this, [this] {
        if (auto refresh = onRefresh)
            refresh();
    });
    connect(visit_, &QPushButton::clicked, this, [this] {
        if (auto visit = onVisitMarketplace)
            visit();
    });
    resize(720, 560);
}

TNNewProjectWindow::~TNNewProjectWindow() = default;

void TNNewProjectWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Done once, so a window that is closed and shown again stays where the user left it.
    if (!centred_) {
        centred_ = true;
        if (QScreen* screen = this->screen()) {
            // move() places a window by its frame, so the frame with its title bar is what gets
            // centred.
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    activateWindow();
    setFocus(Qt::ActiveWindowFocusReason);
}

void TNNewProjectWindow::closeEvent(QCloseEvent* event)
{
    // Called through a copy, so the callback may clear onClose while it runs. Closing hides the
    // window and does not delete it, so the owner can show it again.
    if (auto close = onClose)
        close();
    QWidget::closeEvent(event);
}

// Presses that no child takes reach the window: its background moves it.
void TNNewProjectWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // With the window at (100, 80), a press at (130, 95) stores (30, 15); moving the pointer
        // to (230, 195) then puts the window at (200, 180).
        dragOffset_ = event->globalPosition().toPoint() - pos();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void TNNewProjectWindow::mouseMoveEvent(QMouseEvent* event)
{
    // The offset is missing if a child took the press. Checking the button as well stops the drag
    // if the release never arrived.
    if (dragOffset_ && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - *dragOffset_);
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void TNNewProjectWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        dragOffset_.reset();
    QWidget::mouseReleaseEvent(event);
}

}
