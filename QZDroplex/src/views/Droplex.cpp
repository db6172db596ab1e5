/*
 * Composes the game's screen: it paints the grid and an animated backdrop, and creates or discards
 * child widgets as the model's state changes. stateChanged() decides which parts exist, then
 * layoutChildren() places them and restack() orders them. Badges follow the model's multipliers
 * separately, through queued calls to multipliersChanged(). Title clicks come back through
 * titleClicked(), which plays a note and drives the model, so a click can lead to the state change
 * that removes the title.
 */
#include "QZDroplex/Droplex.h"

#include "views/Animations.h"
#include "views/AppTitle.h"
#include "views/BoardLayer.h"
#include "views/GameOver.h"
#include "views/Shapes.h"
#include "views/TextStyles.h"

#include <QZDroplex/BouncyView.h>
#include <QZDroplex/DroplexModel.h>
#include <QZDroplex/GameScene.h>
#include <QZDroplex/Sounds.h>

#include <QApplication>
#include <QDateTime>
#include <QLinearGradient>
#include <QPainter>
#include <QVariantAnimation>

#include <set>

namespace QZDroplex {

namespace {

// Parts may go inside their own event handlers (a button of the game-over panel ending the game): later.
void discard(QWidget* widget)
{
    // Hidden first, so it leaves the screen now and not when the event loop gets to the deletion.
    widget->hide();
    widget->deleteLater();
}

// The sprite area: kept free while the title shows; it draws nothing and takes no clicks.
class SpriteArea : public QWidget {
public:
    explicit SpriteArea(QWidget* parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        resize(460, 460);
    }
};

}

Droplex::Droplex(std::shared_ptr<DroplexModel> model, std::shared_ptr<Sounds> sounds, QWidget* parent)
    : QWidget(parent)
    , model_(std::move(model))
    , sounds_(sounds ? std::move(sounds) : Sounds::shared())
    , backdropAnimation_(new QVariantAnimation(this))
    , clicks_(std::make_unique<TitleClicks>(QApplication::doubleClickInterval()))
{
    setAutoFillBackground(false);
    backdropAnimation_->setDuration(DefaultAnimation::durationMs);
    backdropAnimation_->setEasingCurve(DefaultAnimation::easingCurve());
    connect(backdropAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        backdrop_ = value.toDouble();
        update();
    });

    // Built before the state subscription, because stateChanged() reaches `title_` without a null
    // check through layoutChildren() and restack().
    title_ = new BouncyView(
        model_,
        [this](QWidget* parent) {
            // The cast holds because BouncyView passes itself as the parent when it makes its
            // content.
            auto* art = new AppTitle(*static_cast<BouncyView*>(parent), parent);
            art->onClick = [this] { titleClicked(); };
            art->onEnter = [this] { model_->scene()->spawn(3); };
            return art;
        },
        Qt::AlignCenter, this);
    // Starts at its end value, so a first stateChanged() with the same state finds nothing to
    // animate.
    backdrop_ = model_->state.value() == GameState::hidden ? 1 : 0;
    stateSub_ = model_->state.sink([this](GameState state) { stateChanged(int(state)); });
    multipliersSub_ = model_->multipliers.sink([this](const std::vector<Multiplier>&) {
        // multipliersChanged() reads the list back from the model, which holds the new one only
        // once delivery has ended.
        QMetaObject::invokeMethod(this, [this] { multipliersChanged(); }, Qt::QueuedConnection);
    });
    cellSub_ = model_->cellSize.sink([this](double) { update(); });
}

Droplex::~Droplex()
{
    // The board fitted the grid size to itself when it was shown; the model outlives it with the
    // default size.
    if (board_)
        model_->setGridSize(18, 12);
}

AppTitle* Droplex::title() const
{
    // Null while a game is on, as the title's content exists only in the hidden state.
    return static_cast<AppTitle*>(title_->content());
}

void Droplex::stateChanged(int rawState)
{
    auto state = GameState(rawState);
    bool hidden = state == GameState::hidden;
    double target = hidden ? 1 : 0;
    if (backdropAnimation_->endValue().toDouble() != target || backdropAnimation_->state() != QAbstractAnimation::Running) {
        if (backdrop_ != target) {
            backdropAnimation_->stop();
            // Turns round from where it stands: if the title returns when the backdrop has shrunk
            // to 0.4, it grows from 0.4 to 1.
            backdropAnimation_->setStartValue(backdrop_);
            backdropAnimation_->setEndValue(target);
            backdropAnimation_->start();
        }
    }

    if (hidden && !sprites_) {
        sprites_ = new SpriteArea(this);
        sprites_->show();
    } else if (!hidden && sprites_) {
        discard(sprites_);
        sprites_ = nullptr;
    }
    if (!hidden && !board_) {
        board_ = new BoardLayer(model_, this);
        // The size must be set before show(): the board's first show event derives the grid size
        // from it, and does so only once.
        board_->setGeometry(rect());
        board_->show();
    } else if (hidden && board_) {
        discard(board_);
        board_ = nullptr;
        model_->setGridSize(18, 12);
    }
    if (hidden) {
        // Done here because multipliersChanged() returns early in the hidden state and would leave
        // the badges up.
        for (auto& [id, badge] : badges_)
            discard(badge);
        badges_.clear();
    }
    bool over = state == GameState::gameOver;
    if (over && !gameOver_) {
        gameOver_ = new GameOver(model_, this);
        gameOver_->setGeometry(rect());
        gameOver_->show();
    } else if (!over && gameOver_) {
        discard(gameOver_);
        gameOver_ = nullptr;
    }
    layoutChildren();
    restack();
    update();
    // Queued so that the model already holds the new state; read during delivery it could still
    // say hidden, and no badge would be made.
    if (!hidden)
        QMetaObject::invokeMethod(this, [this] { multipliersChanged(); }, Qt::QueuedConnection);
}

void Droplex::multipliersChanged()
{
    // A queued call can arrive after the game has ended, and must not bring badges back.
    if (model_->state.value() == GameState::hidden)
        return;
    const auto multipliers = model_->multipliers.value();
    std::set<std::string> current;
    for (const auto& multiplier : multipliers) {
        current.insert(multiplier.id);
        // Badges are matched by id alone, so one already on screen stays as it is.
        if (badges_.count(multiplier.id))
            continue;
        auto* badge = new MultiplierBadge(multiplier, this);
        badge->setGeometry(rect());
        badges_[multiplier.id] = badge;
        badge->show();
    }
    for (auto it = badges_.begin(); it != badges_.end();) {
        if (current.count(it->first)) {
            ++it;
            continue;
        }
        discard(it->second);
        // erase() gives the next entry, so the loop steps forward itself only for badges it keeps.
        it = badges_.erase(it);
    }
    // A new child starts on top, which would put a fresh badge over the game-over panel.
    restack();
}

void Droplex::titleClicked()
{
    // In a full run, clicks 1 to 4 each play their note and count as a hit, the third also runs
    // the optional action, and the fifth plays its note and starts the game without a hit.
    int click = clicks_->click(QDateTime::currentMSecsSinceEpoch());
    sounds_->playNote(click);
    if (click == 5) {
        model_->startGame();
        return;
    }
    model_->hit();
    if (click == 3 && model_->tripleClickAction)
        model_->tripleClickAction();
}

void Droplex::restack()
{
    // Back to front: sprite area, title, board, badges, game-over panel.
    if (sprites_)
        sprites_->raise();
    title_->raise();
    if (board_)
        board_->raise();
    for (auto& [id, badge] : badges_)
        badge->raise();
    if (gameOver_)
        gameOver_->raise();
}

void Droplex::layoutChildren()
{
    // Full size but 80 lower: in a 600 high window the title centres on 380 instead of 300.
    title_->setGeometry(rect().translated(0, 80));
    if (sprites_)
        sprites_->move((width() - sprites_->width()) / 2, (height() - sprites_->height()) / 2);
    if (board_)
        board_->setGeometry(rect());
    for (auto& [id, badge] : badges_)
        badge->setGeometry(rect());
    if (gameOver_)
        gameOver_->setGeometry(rect());
}

void Droplex::resizeEvent(QResizeEvent*)
{
    layoutChildren();
}

void Droplex::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), rgb(27, 15, 85));
    QPen grid(rgb(37, 23, 97), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    grid.setMiterLimit(10);
    painter.strokePath(gridLines(QRectF(rect()), model_->cellSize.value()), grid);
    if (backdrop_ > 0) {
        QRectF area(rect());
        QPointF centre = area.center();
        // The backdrop grows from the centre as it fades in: at 0.5 in an 800 x 600 window it
        // covers 400 x 300 from (200, 150), at half opacity.
        QRectF scaled(centre.x() - area.width() * backdrop_ / 2, centre.y() - area.height() * backdrop_ / 2,
            area.width() * backdrop_, area.height() * backdrop_);
        QLinearGradient gradient(scaled.topLeft(), scaled.bottomLeft());
        gradient.setColorAt(0, rgb(54, 55, 95));
        gradient.setColorAt(1, rgb(18, 23, 35));
        painter.setOpacity(backdrop_);
        painter.fillRect(scaled, gradient);
    }
}

}
