/*
 * Draws two overlays: a dimmed panel that ends a game and offers to restart or leave, and a badge
 * that rises and fades once. The panel copies the score and level into labels when it is built and
 * afterwards only sends commands to the model. The badge runs on a single progress value from 0 to
 * 1, which its animation advances and its painting turns into opacity and height.
 */
#include "views/GameOver.h"

#include "views/Animations.h"
#include "views/TextStyles.h"

#include <QZDroplex/DroplexModel.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace QZDroplex {

namespace {

// Padding is applied as contents margins on all four sides, so it adds to the size the layout
// gives the label.
QLabel* label(const QString& text, TextStyle style, int padding, QWidget* parent)
{
    auto* result = new QLabel(text, parent);
    result->setTextFormat(Qt::PlainText);
    result->setFont(styleFont(style));
    result->setAlignment(Qt::AlignCenter);
    result->setContentsMargins(padding, padding, padding, padding);
    QPalette palette = result->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    result->setPalette(palette);
    return result;
}

// The rounded plate behind the two buttons.
class ButtonPlate : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 10, 10);
        // Alpha 128 of 255 is about half. The buttons are children and are painted after this, at
        // full strength.
        painter.fillPath(path, QColor(0, 0, 0, 128));
    }
};

}

GameOver::GameOver(std::shared_ptr<DroplexModel> model, QWidget* parent)
    : QWidget(parent)
    , model_(std::move(model))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(label(localized("Game Over"), TextStyle::title, 20, this));
    // Score and level are read once, so the panel keeps the figures from the moment it was built.
    column->addWidget(label(trNumber("You Scored %lld", model_->score.value()), TextStyle::title2, 10, this));
    column->addWidget(label(trNumber("Level %lld", model_->level.value()), TextStyle::title3, 10, this));
    // Takes up the spare height and so pushes the button plate to the bottom.
    column->addStretch(1);

    auto* plate = new ButtonPlate(this);
    auto* buttons = new QHBoxLayout(plate);
    buttons->setContentsMargins(10, 10, 10, 10);
    playAgain_ = new QPushButton(localized("Play Again"), plate);
    exit_ = new QPushButton(localized("Exit"), plate);
    for (auto* button : { playAgain_, exit_ }) {
        button->setFocusPolicy(Qt::NoFocus); // space belongs to "Play Again" alone
        buttons->addWidget(button);
    }
    // The handlers hold the model weakly and do nothing once it is gone.
    std::weak_ptr<DroplexModel> weak = model_;
    auto playAgain = [weak] {
        if (auto model = weak.lock())
            model->startGame();
    };
    connect(playAgain_, &QPushButton::clicked, this, playAgain);
    // Works window-wide and goes away with the button. HUDPauseResume also claims Space: if both
    // were active in one window, Qt would treat the key as ambiguous and neither would emit
    // activated.
    connect(new QShortcut(QKeySequence(Qt::Key_Space), playAgain_), &QShortcut::activated, this, playAgain);
    connect(exit_, &QPushButton::clicked, this, [weak] {
        if (auto model = weak.lock())
            model->exitGame();
    });
    auto* row = new QHBoxLayout;
    row->setContentsMargins(16, 16, 16, 16);
    row->addStretch(1);
    row->addWidget(plate);
    row->addStretch(1);
    column->addLayout(row);
}

void GameOver::paintEvent(QPaintEvent*)
{
    // The translucent black leaves the board visible beneath: a white pixel of 255 darkens to
    // about 140.
    QPainter(this).fillRect(rect(), QColor::fromRgbF(0, 0, 0, 0.45f));
}

// The number replaces the placeholder after the lookup, with one decimal: 3 becomes "3.0 x". A
// translation must therefore keep "%.1f" as it is.
MultiplierBadge::MultiplierBadge(const Multiplier& multiplier, QWidget* parent)
    : QWidget(parent)
    , text_(localized("%.1f x").replace(QStringLiteral("%.1f"), QString::number(multiplier.multiplier, 'f', 1)))
    , font_(multiplier.superMultiplier ? styleFont(TextStyle::heavy30) : styleFont(TextStyle::title))
    , color_(multiplier.superMultiplier ? QColor(255, 204, 0) : QColor(Qt::white))
    , animation_(new QVariantAnimation(this))
{
    // Lets clicks through to whatever lies beneath, even while the badge is faded out but still
    // present.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    animation_->setDuration(1000);
    animation_->setEasingCurve(QEasingCurve::InOutQuad);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        progress_ = value.toDouble();
        update();
    });
}

bool MultiplierBadge::isAnimating() const
{
    return animation_->state() == QAbstractAnimation::Running;
}

// Starts the animation on the first show alone. Progress stays at 1 after the run, so hiding and
// showing the badge again does not replay it.
void MultiplierBadge::showEvent(QShowEvent*)
{
    if (animation_->state() == QAbstractAnimation::Stopped && progress_ == 0)
        animation_->start();
}

void MultiplierBadge::paintEvent(QPaintEvent*)
{
    if (progress_ >= 1)
        return;
    QPainter painter(this);
    painter.setOpacity(1 - progress_);
    painter.setFont(font_);
    painter.setPen(color_);
    // Halfway, at progress 0.5, the text has half its opacity and sits 50 higher. Painting is
    // clipped to the widget, so the widget must be tall enough for the rise to be seen.
    painter.drawText(QRectF(rect()).translated(0, -100 * progress_), Qt::AlignCenter, text_);
}

}
