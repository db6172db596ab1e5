/*
 * Provides the pieces of the in-game display: text plates, the control buttons with their keys and
 * hover tips, the pause button and the sound toggle. Input goes one way, from a click or shortcut
 * to the model or the stored setting, and the visible state comes back through subscriptions. The
 * model is held weakly in the input handlers, which do nothing once it is gone.
 */
#include "views/HUD.h"

#include "views/Animations.h"
#include "views/Resources.h"
#include "views/TextStyles.h"

#include <QZDroplex/DroplexModel.h>

#include <Platform/UserDefaults.h>

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>
#include <QThread>

#include <nlohmann/json.hpp>

namespace QZDroplex {

// Each arrow shows the key that HUDControls binds to the move, which is why rotate has the upward
// one. The two must be changed together. None, or a value outside the enum, gives an empty string.
QString hudTip(HUDTipText tip)
{
    switch (tip) {
    case HUDTipText::none:
        return {};
    case HUDTipText::moveLeft:
        return QString::fromUtf8("Move Left (\u2B05)");
    case HUDTipText::moveRight:
        return QString::fromUtf8("Move Right (\u27A1)");
    case HUDTipText::moveDown:
        return QString::fromUtf8("Move Down (\u2B07)");
    case HUDTipText::rotate:
        return QString::fromUtf8("Rotate (\u2B06)");
    }
    return {};
}

HUDPlate::HUDPlate(QWidget* parent)
    : QWidget(parent)
{
    setFont(styleFont(TextStyle::title3));
}

// A new text can change the width, so the layout is told to ask sizeHint again as well as the
// plate to repaint.
void HUDPlate::setText(const QString& text)
{
    text_ = text;
    updateGeometry();
    update();
}

// Adds 12 on each side: 4 stay clear around the plate and 8 lie between the plate and the text. A
// text of 80 x 20 gives 104 x 44, with a plate of 96 x 36.
QSize HUDPlate::sizeHint() const
{
    QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(text_), metrics.height()) + QSize(24, 24);
}

void HUDPlate::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Multiplies into the colours below: the plate ends at 0.3 * 0.7 = 0.21, the white text at
    // 0.7.
    painter.setOpacity(0.7);
    QRect plate = rect().adjusted(4, 4, -4, -4);
    painter.fillRect(plate, QColor::fromRgbF(0, 0, 0, 0.3f));
    painter.setPen(Qt::white);
    painter.drawText(plate, Qt::AlignCenter, text_);
}

GameButton::GameButton(const QString& symbol, Qt::Key key, std::function<void()> action, QWidget* parent)
    : QPushButton(parent)
    , symbol_(symbol)
{
    setFocusPolicy(Qt::NoFocus);
    setFlat(true);
    // The parameter hides the function of the same name, hence the qualified call.
    setIcon(QIcon(QZDroplex::symbol(symbol, 28, Qt::white, 2)));
    setIconSize(QSize(28, 28));
    setFixedSize(36, 36);
    setAttribute(Qt::WA_Hover);
    // Click and key run the same action through separate connections, so a key press emits no
    // clicked signal.
    connect(this, &QPushButton::clicked, this, action);
    // The key acts at once (a button's own shortcut clicks it 0.1 s later), window-wide while the button exists.
    connect(new QShortcut(QKeySequence(key), this), &QShortcut::activated, this, action);
}

// The base class goes first so that its own hover handling is kept. The callback is optional and
// is set after construction.
void GameButton::enterEvent(QEnterEvent* event)
{
    QPushButton::enterEvent(event);
    if (onHover)
        onHover(true);
}

void GameButton::leaveEvent(QEvent* event)
{
    QPushButton::leaveEvent(event);
    if (onHover)
        onHover(false);
}

HUDControls::HUDControls(std::shared_ptr<DroplexModel> model, std::function<void(HUDTipText)> onTip, QWidget* parent)
    : QWidget(parent)
    , model_(std::move(model))
{
    std::weak_ptr<DroplexModel> weak = model_;
    // Turns a member function pointer into a handler that locks the model for the length of the
    // call.
    auto call = [weak](void (DroplexModel::*operation)()) {
        return [weak, operation] {
            if (auto model = weak.lock())
                (model.get()->*operation)();
        };
    };
    struct Control {
        const char* symbol;
        Qt::Key key;
        void (DroplexModel::*operation)();
        HUDTipText tip;
    };
    // The order here is the order on screen, from left to right, and the loop below expects
    // exactly four entries.
    const Control controls[] = {
        { "arrow.left.circle.fill", Qt::Key_Left, &DroplexModel::moveLeft, HUDTipText::moveLeft },
        { "arrow.clockwise.circle.fill", Qt::Key_Up, &DroplexModel::rotate, HUDTipText::rotate },
        { "arrow.down.circle.fill", Qt::Key_Down, &DroplexModel::moveDown, HUDTipText::moveDown },
        { "arrow.right.circle.fill", Qt::Key_Right, &DroplexModel::moveRight, HUDTipText::moveRight },
    };
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 10, 10, 10);
    for (int index = 0; index < 4; ++index) {
        const auto& control = controls[index];
        auto* button = new GameButton(QString::fromLatin1(control.symbol), control.key, call(control.operation), this);
        // Leaving a button clears the tip by sending none. onTip is called unchecked, so it must
        // not be empty.
        button->onHover = [onTip, tip = control.tip](bool entered) { onTip(entered ? tip : HUDTipText::none); };
        buttons_[index] = button;
        row->addWidget(button);
    }
    auto* effect = new QGraphicsOpacityEffect(this);
    setGraphicsEffect(effect);
    // Opacity 0 hides the controls without hiding the widget: the layout keeps its place, and the
    // buttons and their shortcuts still respond.
    showSub_ = model_->showButtons.sink([effect](bool show) { effect->setOpacity(show ? 0.45 : 0); });
}

// The cast holds because the constructor installs an opacity effect and nothing here replaces it.
double HUDControls::opacity() const
{
    return static_cast<QGraphicsOpacityEffect*>(graphicsEffect())->opacity();
}

void HUDControls::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath plate;
    plate.addRoundedRect(QRectF(rect()), 10, 10);
    painter.fillPath(plate, QColor::fromRgbF(0, 0, 0, 0.3f));
}

HUDPauseResume::HUDPauseResume(std::shared_ptr<DroplexModel> model, QWidget* parent)
    : QPushButton(parent)
    , model_(std::move(model))
{
    setFlat(true);
    setFocusPolicy(Qt::NoFocus);
    // The label names what a click would do. States other than paused all read "Pause".
    stateSub_ = model_->state.sink([this](GameState state) {
        setText(state == GameState::paused ? localized("Continue") : localized("Pause"));
    });
    std::weak_ptr<DroplexModel> weak = model_;
    auto toggle = [weak] {
        if (auto model = weak.lock())
            model->togglePause();
    };
    connect(this, &QPushButton::clicked, this, toggle);
    // Space toggles the pause window-wide, though the button itself never takes the focus.
    connect(new QShortcut(QKeySequence(Qt::Key_Space), this), &QShortcut::activated, this, toggle);
}

// Without given defaults the toggle falls back to the standard ones.
PlaySounds::PlaySounds(std::shared_ptr<Platform::UserDefaults> defaults, QWidget* parent)
    : QPushButton(parent)
    , defaults_(defaults ? std::move(defaults) : Platform::UserDefaults::standard())
    , relay_(new JobRelay(this))
{
    setFlat(true);
    setFocusPolicy(Qt::NoFocus);
    setIconSize(QSize(16, 16));
    // Sound is off for a stored boolean false alone. A missing value, or one of another type such
    // as the number 0, counts as on.
    auto isOn = [](const std::optional<nlohmann::ordered_json>& value) {
        return !(value && value->is_boolean() && !value->get<bool>());
    };
    showSetting(isOn(defaults_->object("DroplexPlaySounds")));
    sub_ = defaults_->publisher("DroplexPlaySounds").sink([this, isOn](const std::optional<nlohmann::ordered_json>& value) {
        bool on = isOn(value);
        // Changes may come from any thread: the symbol changes on this one. The relay, a child, outlives the
        // subscription, which ends (waiting for a delivery in progress) as the members are destroyed.
        if (QThread::currentThread() == thread())
            showSetting(on);
        else
            relay_->post([this, on] { showSetting(on); });
    });
    // A click just writes the opposite of the setting shown. The symbol follows when the
    // subscription reports the change, as it does for changes made elsewhere.
    connect(this, &QPushButton::clicked, this, [this] { defaults_->set("DroplexPlaySounds", !on_); });
}

// Must run on the widget's thread. It updates on_ together with the icon, since the next click
// derives its new value from on_.
void PlaySounds::showSetting(bool on)
{
    on_ = on;
    setIcon(QIcon(symbol(on ? QStringLiteral("speaker.wave.2.circle") : QStringLiteral("speaker.slash.circle"), 16,
        secondaryText(), 2)));
    setProperty("symbol", on ? "speaker.wave.2.circle" : "speaker.slash.circle");
}

}
