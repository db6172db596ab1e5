/*
 * Keeps an information panel in step with the game model. Changes of the state, the submit flag
 * and the failure flag queue a refresh, which picks the content that fits and rebuilds the panel
 * if that differs from what is shown. The game column subscribes to the model for its score, level
 * and next piece, and those subscriptions must end before the column is deleted, because they hold
 * plain pointers into it. A separate debug row drives the same model from buttons and shows
 * whether it is running.
 */
#include "QZDroplex/DroplexInfo.h"

#include "views/GameBlock.h"
#include "views/HUD.h"
#include "views/Resources.h"
#include "views/ScoreViews.h"
#include "views/TextStyles.h"

#include <QZDroplex/DroplexModel.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace QZDroplex {

namespace {

// The next piece at its own size, without its board position.
class NextBlock : public QWidget {
public:
    // The size is fixed from the piece's rect at construction. A 4 x 2 piece at cell size 10 has a
    // 40 x 20 frame, so the widget is 42 x 22: one extra pixel on each side holds the outer half
    // of the 1.5 wide outline.
    NextBlock(std::shared_ptr<GComponent> piece, double cellSize, QWidget* parent)
        : QWidget(parent)
        , piece_(std::move(piece))
        , cellSize_(cellSize)
    {
        auto frame = gameBlockFrame(piece_->rect.value(), cellSize_, true);
        setFixedSize(int(std::ceil(frame.width())) + 2, int(std::ceil(frame.height())) + 2);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.translate(1, 1); // room for the outline's outer half
        paintGameBlock(painter, *piece_, gameBlockFrame(piece_->rect.value(), cellSize_, true), true);
    }

private:
    std::shared_ptr<GComponent> piece_;
    double cellSize_;
};

QColor qColor(const Platform::Color& color, double opacity)
{
    QColor result = QColor::fromRgbF(float(color.red), float(color.green), float(color.blue));
    result.setAlphaF(float(color.alpha * opacity));
    return result;
}

}

DroplexInfo::DroplexInfo(std::shared_ptr<DroplexModel> model, std::shared_ptr<Platform::UserDefaults> defaults, QWidget* parent)
    : QWidget(parent)
    , model_(std::move(model))
    , defaults_(std::move(defaults))
{
    // Published fields announce a change before they store it: look once the change has landed.
    auto later = [this](const auto&) { QMetaObject::invokeMethod(this, [this] { refresh(); }, Qt::QueuedConnection); };
    // The queued call has this widget as its context, so Qt drops it if the panel is destroyed
    // first. Several changes in a row queue several calls; those that find nothing new return
    // early in refresh.
    stateSub_ = model_->state.sink(later);
    submitSub_ = model_->showSubmitScore.sink(later);
    failedSub_ = model_->submittingScoreFailed.sink(later);
    // Fills the panel before the constructor returns, without waiting for the event loop.
    refresh();
}

DroplexInfo::~DroplexInfo() = default;

// Empty outside the game column too, since refresh clears the label pointer with each swap.
QString DroplexInfo::tipText() const
{
    return tip_ ? tip_->text() : QString();
}

// Works in three steps: derive the wanted content from the model, drop the old widget with its
// subscriptions, then build and place the new one.
void DroplexInfo::refresh()
{
    Content wanted = Content::none;
    switch (model_->state.value()) {
    case GameState::running:
    case GameState::paused:
        wanted = Content::game;
        break;
    case GameState::gameOver:
        // The submit form takes precedence over a failed submission: the thanks appear once the
        // form is no longer wanted and the failure flag is set, and the high scores when neither
        // flag is.
        wanted = model_->showSubmitScore.value() ? Content::submitScore
            : model_->submittingScoreFailed.value() ? Content::thanks
                                                    : Content::highScores;
        break;
    case GameState::hidden:
    case GameState::highScores:
        break;
    }
    // Running and paused both map to the game column, so pausing keeps the widget and its
    // subscriptions. Content::none has no widget, hence the second test.
    if (wanted == content_ && (contentWidget_ || wanted == Content::none))
        return;
    content_ = wanted;
    if (contentWidget_) {
        // May run inside a handler of the content (Skip, Exit): delete it later.
        contentWidget_->hide();
        contentWidget_->deleteLater();
        // Cleared at once so that resizeEvent leaves the outgoing widget alone and Content::none
        // ends with no widget.
        contentWidget_ = nullptr;
    }
    tip_ = nullptr;
    // These callbacks write to labels of the old column, so they end here, before the deferred
    // delete takes effect.
    scoreSub_ = {};
    levelSub_ = {};
    nextSub_ = {};
    switch (wanted) {
    case Content::none:
        return;
    case Content::game:
        contentWidget_ = makeGameColumn();
        break;
    case Content::submitScore:
        contentWidget_ = new SubmitScore(model_, this);
        break;
    case Content::thanks:
        contentWidget_ = new ThanksForPlaying(this);
        break;
    case Content::highScores:
        contentWidget_ = new HighScoresView(model_, this);
        break;
    }
    // Set on the container, the white text passes down to children that set no WindowText colour
    // of their own.
    QPalette palette = contentWidget_->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    contentWidget_->setPalette(palette);
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    contentWidget_->show();
    // Swapping content causes no resize of the panel, so the geometry is applied by hand. The null
    // event is fine because the handler does not use it.
    resizeEvent(nullptr);
}

// Also sets tip_ and the score, level and next piece subscriptions, so refresh must have released
// the previous ones before calling it.
QWidget* DroplexInfo::makeGameColumn()
{
    auto* area = new QWidget(this);
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* score = new HUDPlate(area);
    auto* level = new HUDPlate(area);
    // The plain pointers stay valid for as long as the subscriptions: refresh ends them before
    // deleting the column, and on destruction the members go before the child widgets.
    scoreSub_ = model_->score.sink([score](std::int64_t value) { score->setText(trNumber("Score %lld", value)); });
    levelSub_ = model_->level.sink([level](int value) { level->setText(trNumber("Level %lld", value)); });
    column->addSpacing(30);
    column->addWidget(score, 0, Qt::AlignHCenter);
    column->addWidget(level, 0, Qt::AlignHCenter);
    // This stretch and the one after the next piece share the spare height equally, which centres
    // the piece between the plates and the tip.
    column->addStretch(1);

    auto* next = new QWidget(area);
    next->setObjectName("nextPiece");
    auto* nextColumn = new QVBoxLayout(next);
    nextColumn->setContentsMargins(0, 0, 0, 0);
    column->addWidget(next, 0, Qt::AlignHCenter);
    column->addStretch(1);
    // Rebuilds the title and the block for each piece delivered, since both the colour and the
    // size depend on it.
    nextSub_ = model_->nextPiece.sink([this, next, nextColumn](const std::shared_ptr<GComponent>& piece) {
        // takeAt hands over the layout item but not its widget, so both need deleting.
        while (auto* item = nextColumn->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        next->setVisible(bool(piece));
        if (!piece)
            return;
        auto* title = new QLabel(localized("Next Element"), next);
        title->setTextFormat(Qt::PlainText);
        title->setFont(styleFont(TextStyle::title));
        QPalette palette = title->palette();
        palette.setColor(QPalette::WindowText, qColor(piece->color(), 0.8));
        title->setPalette(palette);
        nextColumn->addWidget(title, 0, Qt::AlignHCenter);
        nextColumn->addWidget(new NextBlock(piece, model_->cellSize.value(), next), 0, Qt::AlignHCenter);
    });

    tip_ = new QLabel(area);
    tip_->setTextFormat(Qt::PlainText);
    tip_->setFont(styleFont(TextStyle::caption2));
    tip_->setAlignment(Qt::AlignCenter);
    QPalette tipPalette = tip_->palette();
    tipPalette.setColor(QPalette::WindowText, secondaryText());
    tip_->setPalette(tipPalette);
    // The callback captures the label itself, not the member: refresh clears tip_ while the old
    // controls live on until their deferred delete.
    auto* tip = tip_;
    auto* controls = new HUDControls(model_, [tip](HUDTipText text) { tip->setText(hudTip(text)); }, area);
    column->addWidget(tip_);
    column->addSpacing(4);
    column->addWidget(controls, 0, Qt::AlignHCenter);
    column->addSpacing(8);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    auto* restart = new QPushButton(localized("Restart"), area);
    restart->setFlat(true);
    restart->setFocusPolicy(Qt::NoFocus);
    // The pause button gets the same width, so the bar between them sits in the middle of the row.
    restart->setFixedWidth(60);
    std::weak_ptr<DroplexModel> weak = model_;
    // Holds the model weakly so that the connection does not keep it alive. The panel's refresh is
    // queued and runs after both calls, so it sees the state they leave, not one in between.
    connect(restart, &QPushButton::clicked, restart, [weak] {
        if (auto model = weak.lock()) {
            model->stopGame();
            model->startGame();
        }
    });
    auto* pause = new HUDPauseResume(model_, area);
    pause->setFixedWidth(60);
    auto* bar = new QLabel(localized("|"), area);
    buttons->addStretch(1);
    buttons->addWidget(restart);
    buttons->addWidget(bar);
    buttons->addWidget(pause);
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addSpacing(40);

    // The sound toggle in the top-right corner, under the game column.
    auto* sounds = new PlaySounds(defaults_, area);
    // resizeEvent finds the toggle by this name.
    sounds->setObjectName("playSounds");
    // The toggle is in no layout, so it must take its own size. The position set next is
    // provisional until refresh calls resizeEvent.
    sounds->adjustSize();
    sounds->move(QPoint(0, 8));
    // Stacked below its siblings, so column widgets that overlap it are drawn on top and get the
    // mouse first.
    sounds->lower();
    return area;
}

// Stretches the content over the whole panel, then pins the toggle 8 from the right edge: in a
// panel 200 wide, a toggle of 30 lands at x = 162. Content without a toggle skips that step.
void DroplexInfo::resizeEvent(QResizeEvent*)
{
    if (contentWidget_)
        contentWidget_->setGeometry(rect());
    if (auto* sounds = contentWidget_ ? contentWidget_->findChild<QWidget*>("playSounds") : nullptr)
        sounds->move(width() - sounds->width() - 8, 8);
}

DroplexDebug::DroplexDebug(std::shared_ptr<DroplexModel> model, QWidget* parent)
    : QWidget(parent)
    , model_(std::move(model))
{
    auto* row = new QHBoxLayout(this);
    auto* test = new QPushButton(QStringLiteral("Test"), this);
    auto* over = new QPushButton(QStringLiteral("Game over"), this);
    auto* toggle = new QPushButton(this);
    toggle->setFixedWidth(40);
    row->addWidget(test);
    row->addWidget(over);
    row->addWidget(toggle);
    std::weak_ptr<DroplexModel> weak = model_;
    connect(test, &QPushButton::clicked, this, [weak] {
        auto model = weak.lock();
        if (!model)
            return;
        // The landed pieces cover columns 0 to 13 of rows 10 and 11, and the current piece starts
        // at row 0 above columns 14 to 17, which they leave free.
        auto current = std::make_shared<GComponent>(Platform::Rect { { 14, 0 }, { 4, 2 } });
        auto left = std::make_shared<GComponent>(Platform::Rect { { 0, 10 }, { 10, 2 } });
        auto right = std::make_shared<GComponent>(Platform::Rect { { 10, 10 }, { 4, 2 } });
        left->landed = true;
        right->landed = true;
        model->currentPiece = current;
        // The current piece must be the same object in the list as in currentPiece, so that a
        // change through one is seen through the other.
        model->pieces = Pieces { left, right, current };
    });
    connect(over, &QPushButton::clicked, this, [weak] {
        if (auto model = weak.lock())
            model->stopGame();
    });
    connect(toggle, &QPushButton::clicked, this, [weak] {
        auto model = weak.lock();
        if (!model)
            return;
        // Any state other than running leads to resume, not just paused.
        if (model->state.value() == GameState::running)
            model->pause();
        else
            model->resume();
    });
    stateSub_ = model_->state.sink([toggle](GameState state) {
        QString name = state == GameState::running ? QStringLiteral("pause") : QStringLiteral("play");
        toggle->setIcon(QIcon(symbol(name, 14, toggle->palette().color(QPalette::ButtonText), 2)));
        // An icon cannot tell which symbol it was made from, so the name is kept as a property for
        // thirdSymbol.
        toggle->setProperty("symbol", name);
    });
}

DroplexDebug::~DroplexDebug() = default;

// Indexes follow the order in which the constructor filled the row: 0 test, 1 game over, 2 toggle.
// Others are not allowed, as the item is used without a null check, and the cast relies on the row
// holding nothing but push buttons.
QPushButton* DroplexDebug::button(int index) const
{
    return static_cast<QPushButton*>(layout()->itemAt(index)->widget());
}

// Gives "pause" while the game runs and "play" in every other state, naming the action a click
// would take.
QString DroplexDebug::thirdSymbol() const
{
    return button(2)->property("symbol").toString();
}

}
