/*
 * Builds the frameless launch window and runs it from creation to close. make() fills in default
 * clocks and settings, then creates the launch model, the game model and the window in that order,
 * because the widgets read both models while they are constructed. RootView follows the launch
 * model's onboarding flag and swaps between onboarding and launch view, with the close button and
 * the corners stacked above them. Escape, the close button and Control-W all lead to the game
 * model's exit(), whose exitAction hands over to the host's closeWindow callback.
 */
#include "views/LaunchWindow.h"

#include "TNLaunchWindow/LaunchRules.h"
#include "views/IntroView.h"
#include "views/LaunchView.h"
#include "views/QtIntroPlayer.h"
#include "views/Resources.h"

#include <Platform/Clock.h>
#include <Platform/UserDefaults.h>
#include <QZDroplex/DroplexModel.h>

#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVariantAnimation>
#include <QWindow>

namespace TNLaunchWindow {

namespace {

constexpr int switchMilliseconds = 500;

// Clears what lies outside the rounded outline, antialiased, over everything painted before it: the window
// is translucent, so the corners show the desktop.
class Corners final : public QWidget {
public:
    explicit Corners(QWidget* parent)
        : QWidget(parent)
    {
        // This widget covers the whole window, so without this it would take the clicks meant for
        // the views beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        QPainterPath outside;
        outside.addRect(rect());
        QPainterPath inside;
        inside.addRoundedRect(QRectF(rect()), RootView::cornerRadius, RootView::cornerRadius);
        // Clear mode makes the pixels transparent whatever the brush, so the black is never seen.
        // Antialiasing clears the edge pixels in part, which keeps the curve smooth.
        painter.fillPath(outside.subtracted(inside), Qt::black);
    }
};

}

CloseButton::CloseButton(std::shared_ptr<QZDroplex::DroplexModel> model, QWidget* parent)
    : QAbstractButton(parent)
    , model_(std::move(model))
{
    setFocusPolicy(Qt::NoFocus);
    setShortcut(QKeySequence(Qt::Key_Escape));
    connect(this, &QAbstractButton::clicked, this, [this] { model_->exit(); });
    // The repaint is queued, so it runs after the state change has been delivered, and Qt drops it
    // if the button is gone by then.
    stateSub_ = model_->state.sink([this](QZDroplex::GameState) {
        QMetaObject::invokeMethod(this, [this] { QWidget::update(); }, Qt::QueuedConnection);
    });
    resize(sizeHint());
}

qreal CloseButton::shownOpacity() const
{
    return model_->state.value() == QZDroplex::GameState::hidden ? 0.8 : 0.25;
}

void CloseButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setOpacity(shownOpacity());
    QPixmap symbol = tintedPicture(QStringLiteral("symbols/xmark.circle.fill.svg"), QSizeF(16, 16),
        palette().color(QPalette::WindowText), devicePixelRatioF());
    painter.drawPixmap(QPointF(10, 10), symbol);
}

RootView::RootView(TNLaunchWindowController& controller, std::shared_ptr<TNLaunchModel> model, QWidget* parent)
    : QWidget(parent)
    , controller_(controller)
    , model_(std::move(model))
    , close_(new CloseButton(controller.droplexModel(), this))
    , corners_(new Corners(this))
{
    setPalette(darkPalette());
    bool first = true;
    // The close button and corners must exist by now, because refresh() ends in place(). The
    // lambda's own copy of first makes the first delivery switch without a fade and later ones
    // with it.
    showSub_ = model_->showOnboarding.sink([this, first](bool show) mutable {
        refresh(!onboardingFinished() && show, !std::exchange(first, false));
    });
}

RootView::~RootView() = default;

IntroView* RootView::introView() const
{
    return intro_.data();
}

void RootView::refresh(bool onboarding, bool animated)
{
    // Comparing the flag alone is not enough: onboarding_ starts as false, so a first
    // refresh(false) would return here without having built the launch view.
    if (onboarding == onboarding_ && (onboarding ? intro_ != nullptr : launch_ != nullptr))
        return;
    onboarding_ = onboarding;
    if (onboarding) {
        if (!intro_) {
            auto model = IntroModel::make({ controller_.options().clock, controller_.makeIntroPlayer() });
            intro_ = new IntroView(model_, model, this);
            intro_->setPalette(lightPalette());
        }
        if (launch_)
            launch_->hide();
        intro_->show();
    } else {
        if (!launch_) {
            const auto& options = controller_.options();
            auto version = versionText(options.shortVersion, options.buildNumber);
            launch_ = new LaunchView({ model_, controller_.droplexModel(), options.sounds, options.defaults, options.clock,
                                         version ? std::optional<QString>(QString::fromStdString(*version)) : std::nullopt },
                this);
        }
        launch_->show();
        if (intro_) {
            // The onboarding fades out over the launch view, then goes with its model.
            IntroView* leaving = intro_;
            // From here introView() gives null, and a refresh(true) during the fade builds a new
            // view instead of reusing the leaving one.
            intro_ = nullptr;
            if (animated) {
                auto* effect = new QGraphicsOpacityEffect(leaving);
                leaving->setGraphicsEffect(effect);
                leaving->setAttribute(Qt::WA_TransparentForMouseEvents);
                auto* fade = new QVariantAnimation(leaving);
                fade->setDuration(switchMilliseconds);
                fade->setEasingCurve(QEasingCurve::InOutQuad);
                fade->setStartValue(1.0);
                fade->setEndValue(0.0);
                connect(fade, &QVariantAnimation::valueChanged, effect, [effect](const QVariant& value) { effect->setOpacity(value.toReal()); });
                // The fade and its effect are children of the leaving view and go with it.
                // Deletion waits for the event loop because the animation is still emitting this
                // signal.
                connect(fade, &QVariantAnimation::finished, leaving, &QObject::deleteLater);
                fade->start();
            } else {
                delete leaving;
            }
        }
    }
    place();
}

// Lays out the children and restores their stacking order. The corners are raised last, since they
// can only clear what was painted before them; the close button comes just below, so that neither
// view covers it.
void RootView::place()
{
    for (QWidget* child : { static_cast<QWidget*>(launch_), static_cast<QWidget*>(intro_.data()) })
        if (child)
            child->setGeometry(rect());
    if (intro_)
        intro_->raise();
    close_->move(0, 0);
    close_->raise();
    corners_->setGeometry(rect());
    corners_->raise();
}

void RootView::resizeEvent(QResizeEvent*)
{
    place();
    // A view that is fading out is no longer in intro_, so place() misses it; searching the direct
    // children finds it.
    for (IntroView* leaving : findChildren<IntroView*>(Qt::FindDirectChildrenOnly))
        leaving->setGeometry(rect());
}

void RootView::paintEvent(QPaintEvent*)
{
}

TNLaunchWindow::TNLaunchWindow(TNLaunchWindowController& controller)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
    , controller_(controller)
    , root_(nullptr)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setPalette(darkPalette());
    setFixedSize(760, 460);
    setFocusPolicy(Qt::StrongFocus);
    root_ = new RootView(controller, controller.model, this);
    root_->setGeometry(rect());
}

TNLaunchWindow::~TNLaunchWindow() = default;

void TNLaunchWindow::keyPressEvent(QKeyEvent* event)
{
    const auto modifiers = event->modifiers();
    if ((modifiers & Qt::ControlModifier) && !(modifiers & Qt::ShiftModifier) && event->key() == Qt::Key_W) {
        controller_.droplexModel()->exit();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TNLaunchWindow::closeEvent(QCloseEvent* event)
{
    // Uses exitGame() and not exit(), which may ask the host to close the window while it is
    // already closing.
    controller_.droplexModel()->exitGame();
    QWidget::closeEvent(event);
}

void TNLaunchWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (windowHandle() && windowHandle()->startSystemMove())
        return;
    // Reached only where the platform does not move the window itself. Pressed at (500, 300) with
    // the window at (400, 250), the offset is (100, 50), so a move to (520, 310) puts the window
    // at (420, 260).
    dragOffset_ = event->globalPosition().toPoint() - pos();
}

void TNLaunchWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (dragOffset_ && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - *dragOffset_);
}

void TNLaunchWindow::mouseReleaseEvent(QMouseEvent*)
{
    dragOffset_.reset();
}

std::shared_ptr<TNLaunchWindowController> TNLaunchWindowController::make(Options options)
{
    std::shared_ptr<TNLaunchWindowController> controller(new TNLaunchWindowController(std::move(options)));
    // A separate step, because weak_from_this() gives an empty pointer until a shared_ptr owns the
    // controller, so the constructor could not do this work.
    controller->setUp();
    return controller;
}

TNLaunchWindowController::TNLaunchWindowController(Options options)
    : options_(std::move(options))
{
    if (!options_.clock)
        options_.clock = Platform::Clock::system();
    // The general clock must be settled first, so that the game falls back to the same one.
    if (!options_.game.clock)
        options_.game.clock = options_.clock;
    if (!options_.defaults)
        options_.defaults = Platform::UserDefaults::standard();
}

TNLaunchWindowController::~TNLaunchWindowController()
{
    if (droplexModel_)
        droplexModel_->exitAction = nullptr;
}

void TNLaunchWindowController::setUp()
{
    model = std::make_shared<TNLaunchModel>();
    droplexModel_ = QZDroplex::DroplexModel::make(options_.game);
    window_ = std::make_unique<TNLaunchWindow>(*this);
    std::weak_ptr<TNLaunchWindowController> weak = weak_from_this();
    // A weak pointer avoids a cycle: the controller owns the game model, which owns this callback.
    droplexModel_->exitAction = [weak] {
        auto controller = weak.lock();
        if (controller && controller->model && controller->model->closeWindow)
            controller->model->closeWindow();
    };
}

std::shared_ptr<IntroPlayer> TNLaunchWindowController::makeIntroPlayer() const
{
    return options_.introPlayer ? options_.introPlayer() : QtIntroPlayer::introVideo();
}

void TNLaunchWindowController::showWindow()
{
    // Done once, so a window the user has moved stays put when shown again. On a free area of 1920
    // x 1080 from (0, 0) the centres are (959, 539) and (379, 229), which puts the window at (580,
    // 310).
    if (!centred_) {
        centred_ = true;
        if (QScreen* screen = QGuiApplication::primaryScreen())
            window_->move(screen->availableGeometry().center() - window_->rect().center());
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
    window_->setFocus();
}

void TNLaunchWindowController::close()
{
    droplexModel_->exitGame();
    window_->close();
}

bool TNLaunchWindowController::showAtLaunch() const
{
    // The leading :: is needed: inside this class, plain TNLaunchWindow names the window class and
    // showAtLaunch names this method.
    return ::TNLaunchWindow::showAtLaunch(*options_.defaults);
}

}
