/*
 * Lays out and animates the onboarding. Each change of the model's step index builds a new step
 * area, keeps the old one as leaving_ and runs one animation from the look on screen to the new
 * step's look. The animated value drives veil, logo and video through apply and fades the two step
 * areas in opposite directions. Background, veil and logo are painted by paintEvent, while the
 * video and the step areas are child widgets that placeSteps positions and stacks.
 */
#include "views/IntroView.h"

#include "TNLaunchWindow/TNLaunchModel.h"
#include "views/IntroVideoHost.h"
#include "views/QtIntroPlayer.h"
#include "views/Resources.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSvgRenderer>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace TNLaunchWindow {

namespace {

constexpr QSizeF pictureSize { 760, 480 };
constexpr int bottomPadding = 30;

// An index out of range is pulled to the nearest step: -1 gives the first, one past the end gives
// the last. An empty list makes at throw.
const IntroStep& stepAt(int index)
{
    const auto& steps = IntroModel::steps();
    return steps.at(std::clamp<std::size_t>(index < 0 ? 0 : std::size_t(index), 0, steps.size() - 1));
}

QPalette darkText(QPalette palette)
{
    for (auto role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        palette.setColor(role, Qt::white);
    return palette;
}

// Lines of `text` at `width`, their heights and the total with the spacing between lines.
qreal layOut(QTextLayout& layout, qreal width)
{
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // y is 0 only for the first line, so spacing goes between lines and not above them: three
        // lines of 18 take 18 * 3 + 5 * 2 = 64.
        if (y > 0)
            y += WrappedText::lineSpacing;
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return y;
}

}

WrappedText::WrappedText(const QString& text, QWidget* parent)
    : QWidget(parent)
    , text_(text)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMaximumWidth(IntroStepView::bodyWidth);
}

int WrappedText::heightForWidth(int width) const
{
    QTextLayout layout(text_, font());
    // Rounded up so that a fractional height does not cut the last line.
    return int(std::ceil(layOut(layout, std::min(width, IntroStepView::bodyWidth))));
}

QSize WrappedText::sizeHint() const
{
    QTextLayout layout(text_, font());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // Asks for all characters on one line to learn the unwrapped width. A text 1200 wide then
    // hints 500 and the height it has when wrapped there.
    line.setNumColumns(text_.size());
    const qreal natural = line.naturalTextWidth();
    layout.endLayout();
    const int width = std::min(int(std::ceil(natural)), IntroStepView::bodyWidth);
    return { width, heightForWidth(width) };
}

QSize WrappedText::minimumSizeHint() const
{
    // The width may shrink to nothing, but the height stays at what the text needs at its full
    // width of 500.
    return { 0, heightForWidth(IntroStepView::bodyWidth) };
}

void WrappedText::paintEvent(QPaintEvent*)
{
    QTextLayout layout(text_, font());
    // Uses the same routine as heightForWidth, so the painted lines match the measured height.
    layOut(layout, width());
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    layout.draw(&painter, QPointF(0, 0));
}

IntroStepView::IntroStepView(const IntroStep& step, std::function<void()> continueAction, QWidget* parent)
    : QWidget(parent)
    , step_(step)
{
    setPalette(darkText(palette()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The welcome step has its content at the top and its button at the bottom; other steps are
    // centred between two equal stretches.
    const bool welcome = step == IntroStep::welcome();
    if (!welcome)
        column->addStretch();

    heading_ = new QLabel(this);
    heading_->setTextFormat(Qt::PlainText);
    // A missing title leaves an empty heading that still takes its fixed height of 45.
    heading_->setText(QString::fromStdString(step.title.value_or("")));
    heading_->setAlignment(Qt::AlignCenter);
    heading_->setFixedHeight(45);
    QFont bold = heading_->font();
    bold.setBold(true);
    heading_->setFont(bold);
    column->addWidget(heading_);

    if (step.description) {
        body_ = new WrappedText(QString::fromStdString(*step.description), this);
        auto* box = new QVBoxLayout;
        box->setSpacing(0);
        box->addWidget(body_, 0, Qt::AlignHCenter | Qt::AlignTop);
        auto* holder = new QWidget(this);
        holder->setLayout(box);
        box->setContentsMargins(0, 0, 0, 0);
        // A short text still takes 60, while a longer one grows the holder.
        holder->setMinimumHeight(60);
        column->addWidget(holder);
    }

    if (welcome) {
        column->addStretch();
        if (step.buttonTitle) {
            button_ = new QPushButton(QString::fromStdString(*step.buttonTitle), this);
            button_->setFocusPolicy(Qt::NoFocus);
            button_->setCursor(Qt::PointingHandCursor);
            button_->setStyleSheet(QStringLiteral(
                "QPushButton { background: palette(highlight); color: white; border: none; border-radius: 5px;"
                " padding: 4px 14px; }"
                "QPushButton:pressed { background: palette(dark); }"));
            // The action moves into the connection; a step without a button drops it unused.
            connect(button_, &QPushButton::clicked, this, [action = std::move(continueAction)] {
                if (action)
                    action();
            });
            column->addWidget(button_, 0, Qt::AlignHCenter);
        }
    } else {
        column->addStretch();
    }
}

// Only direct children are hidden; the text goes with its holder, and the step area itself stays
// in place.
void IntroStepView::hideContent()
{
    contentShown_ = false;
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->hide();
}

// The model must not be null, since its player and current step are read here. A player that is
// not a QtIntroPlayer makes the cast null, and the video host then connects to nothing.
IntroView::IntroView(std::shared_ptr<TNLaunchModel> launchModel, std::shared_ptr<IntroModel> model, QWidget* parent)
    : QWidget(parent)
    , launchModel_(std::move(launchModel))
    , model_(std::move(model))
    , background_(resourcePath(QStringLiteral("onboarding/zelvo-background.png")))
    , logo_(std::make_unique<QSvgRenderer>(resourcePath(QStringLiteral("onboarding/zelvo.svg"))))
    , video_(new IntroVideoHost(std::dynamic_pointer_cast<QtIntroPlayer>(model_->player()), this))
    , animation_(new QVariantAnimation(this))
{
    // Must come before the first apply, which uses the effect without checking for null.
    video_->setGraphicsEffect(new QGraphicsOpacityEffect(video_));
    video_->onSkip = [weak = std::weak_ptr<IntroModel>(model_)] {
        if (auto model = weak.lock())
            model->skip();
    };
    animation_->setDuration(animationMilliseconds);
    animation_->setEasingCurve(QEasingCurve::InOutQuad);
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const qreal t = value.toReal();
        // The value is already eased. Halfway, a veil going from 0 to 0.5 stands at 0.25.
        apply({ from_.veil + (to_.veil - from_.veil) * t, from_.raise + (to_.raise - from_.raise) * t,
            from_.video + (to_.video - from_.video) * t });
        if (leaving_)
            static_cast<QGraphicsOpacityEffect*>(leaving_->graphicsEffect())->setOpacity(1 - t);
        // The effect is removed when an animation finishes, so there may be none.
        if (auto* effect = static_cast<QGraphicsOpacityEffect*>(step_->graphicsEffect()))
            effect->setOpacity(t);
    });
    connect(animation_, &QVariantAnimation::finished, this, [this] {
        apply(to_);
        if (leaving_)
            leaving_->deleteLater();
        // Without the effect the settled step is drawn directly instead of through an off-screen
        // picture.
        step_->setGraphicsEffect(nullptr);
    });

    const IntroStep& first = model_->currentStep();
    to_ = lookOf(first);
    apply(to_);
    step_ = makeStepView(first);
    // The first delivery is the current value, already shown.
    bool initial = true;
    stepSub_ = model_->stepIndex.sink([this, initial](int index) mutable {
        if (std::exchange(initial, false))
            return;
        const IntroStep& step = stepAt(index);
        // Starts from what is on screen rather than from the old target, so a step change during
        // an animation causes no jump.
        from_ = current_;
        to_ = lookOf(step);
        // An area still fading out from the previous change goes at once, so no more than two step
        // areas exist.
        if (leaving_)
            delete leaving_;
        leaving_ = step_;
        // Setting a new effect deletes the one the area had if it was still fading in.
        leaving_->setGraphicsEffect(new QGraphicsOpacityEffect(leaving_));
        leaving_->setAttribute(Qt::WA_TransparentForMouseEvents, true);
        step_ = makeStepView(step);
        auto* effect = new QGraphicsOpacityEffect(step_);
        effect->setOpacity(0);
        step_->setGraphicsEffect(effect);
        step_->show();
        placeSteps();
        video_->show();
        // Stopping midway does not emit finished, so the handler above does not clean up areas
        // that belong to the new transition.
        animation_->stop();
        animation_->start();
    });
    placeSteps();
}

IntroView::~IntroView() = default;

IntroView::Look IntroView::lookOf(const IntroStep& step)
{
    // The veil and the logo go together: an offset step has the picture half darkened and the logo
    // raised by the full logoRaise.
    return { step.offsetZelvoText ? 0.5 : 0.0, step.offsetZelvoText ? 1.0 : 0.0, step.showVideo ? 1.0 : 0.0 };
}

IntroStepView* IntroView::makeStepView(const IntroStep& step)
{
    // step_ is read at the click, not at creation. Leaving areas ignore the mouse, so it is the
    // area that was clicked.
    auto* view = new IntroStepView(step, [this] {
        step_->hideContent();
        IntroModel::continueAction(*launchModel_);
    }, this);
    // While the video shows, clicks reach Skip and the window drag under the step area.
    view->setAttribute(Qt::WA_TransparentForMouseEvents, step.showVideo);
    return view;
}

void IntroView::apply(const Look& look)
{
    current_ = look;
    static_cast<QGraphicsOpacityEffect*>(video_->graphicsEffect())->setOpacity(look.video);
    // A video faded out altogether takes no clicks.
    video_->setVisible(look.video > 0);
    update();
}

bool IntroView::isAnimating() const
{
    return animation_->state() == QAbstractAnimation::Running;
}

QRectF IntroView::pictureRect() const
{
    // In a view 460 high the top is at -10, so 10 is cut off above and below.
    return QRectF(QPointF((width() - pictureSize.width()) / 2, (height() - pictureSize.height()) / 2), pictureSize);
}

QRectF IntroView::logoRect() const
{
    const QSizeF natural = logo_->isValid() ? QSizeF(logo_->defaultSize()) : QSizeF();
    const QSizeF scaled = natural * logoScale;
    // A raise of 0.5 lifts the logo by 55, half of logoRaise; smaller y is higher.
    const QPointF centre = pictureRect().center() + QPointF(logoOffsetX, logoOffsetY - logoRaise * current_.raise);
    return QRectF(centre - QPointF(scaled.width() / 2, scaled.height() / 2), scaled);
}

void IntroView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF picture = pictureRect();
    if (!background_.isNull()) {
        // Fills the picture area, cut to its aspect ratio.
        QSizeF drawn = QSizeF(background_.size()).scaled(picture.size(), Qt::KeepAspectRatioByExpanding);
        painter.save();
        painter.setClipRect(picture);
        painter.drawImage(QRectF(picture.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn), background_);
        painter.restore();
    }
    if (current_.veil > 0) {
        painter.setOpacity(current_.veil);
        painter.fillRect(picture, Qt::black);
        // Opacity goes back to full so that the logo, drawn over the veil, is not dimmed.
        painter.setOpacity(1);
    }
    if (logo_->isValid()) {
        painter.setRenderHint(QPainter::Antialiasing);
        logo_->render(&painter, logoRect());
    }
}

void IntroView::placeSteps()
{
    const QRectF picture = pictureRect();
    video_->setGeometry(picture.toRect());
    for (IntroStepView* view : { step_, leaving_.data() }) {
        if (!view)
            continue;
        // The band's top stays put; a taller text grows it downwards rather than being cut.
        const int top = int(picture.bottom() - bottomPadding - IntroStepView::bandHeight);
        // In a view 460 high the band runs from 160 to 440. A layout whose height does not depend
        // on its width reports -1 here, and the maximum then keeps bandHeight.
        const int height = std::max(IntroStepView::bandHeight, view->layout()->totalHeightForWidth(width()));
        view->setGeometry(0, top, width(), height);
        view->raise();
    }
    // The loop raises leaving_ last, so the current step has to be put back on top.
    step_->raise();
}

void IntroView::resizeEvent(QResizeEvent*)
{
    placeSteps();
}

void IntroView::showEvent(QShowEvent*)
{
    // The model may have no player; the view then shows without playback.
    if (auto& player = model_->player())
        player->play();
}

void IntroView::hideEvent(QHideEvent*)
{
    if (auto& player = model_->player())
        player->pause();
}

}
