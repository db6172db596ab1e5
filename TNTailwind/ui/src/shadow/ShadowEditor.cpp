/*
 * Builds the shadow editor: a column of layer swatches, a preview with a draggable handle, offset
 * fields, a blur slider and a name field. The widgets do not talk to each other about values; user
 * input goes into the shared ShadowModel, and the model's notifications bring each view up to date
 * through a ShadowModelFollower. Refreshes from the model are queued and merged, while mouse
 * handlers in the preview refresh at once. During a handle drag the preview keeps a temporary
 * offset that it adds while drawing, and drops it on release. Blurred shadow shapes come from
 * ShadowMaskCache, because blurring them on each paint would be costly.
 */
#include "TNTailwindUI/ShadowEditor.h"

#include "TNTailwindUI/EditorKit.h"

#include <TNTailwind/ZelvoTheme.h>

#include <TNZelvoExtensionsUI/ColorWell.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDrag>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <vector>

namespace TNTailwindUI {

using TNTailwind::ShadowModel;
using Layer = TNTailwind::ShadowModel::Shadow;

namespace {

QString localized(const char* text) { return QCoreApplication::translate("ShadowEditor", text); }

QColor qColor(const Platform::Color& color) { return TNZelvoExtensionsUI::toQColor(color); }

// Writes a text into a field unless the user is editing it there, so typing keeps its cursor.
void showText(QLineEdit& field, const QString& text)
{
    if (field.hasFocus() || field.text() == text)
        return;
    field.setText(text);
}

// Three box blurs in a row approximate a Gaussian of standard deviation `sigma` (pixels). Samples beyond the
// edges count as `outside`.
void blurLine(const float* in, float* out, int count, int stride, int radius, float outside)
{
    // In and out must be different buffers: the sliding sum still reads old samples behind the
    // position already written. The stride is 1 for a row and the image width for a column.
    auto at = [&](int i) { return i < 0 || i >= count ? outside : in[std::ptrdiff_t(i) * stride]; };
    const float scale = 1.0f / float(2 * radius + 1);
    float sum = 0;
    // The window starts centred on sample 0, so its left half consists of outside values.
    for (int k = -radius; k <= radius; ++k)
        sum += at(k);
    for (int i = 0; i < count; ++i) {
        out[std::ptrdiff_t(i) * stride] = sum * scale;
        // Slides the window one sample on: the one entering on the right is added and the one
        // leaving on the left is dropped. The cost per sample therefore does not grow with the
        // radius.
        sum += at(i + radius + 1) - at(i - radius);
    }
}

// Blurs in place with three box passes whose odd widths are chosen so that their combined variance
// is close to sigma squared. For sigma 5 the ideal width is sqrt(101), about 10.05, so lower is 9
// and upper 11; idealCount is 1.5 and rounds to 2, which gives box radii 4, 4 and 5. A sigma below
// 0.5 leaves the pixels untouched.
void gaussianBlur(std::vector<float>& pixels, int width, int height, double sigma, float outside)
{
    if (sigma < 0.5)
        return;
    constexpr int passes = 3;
    double ideal = std::sqrt(12 * sigma * sigma / passes + 1);
    int lower = int(std::floor(ideal));
    // A box needs an odd width to be centred on its sample; an even one would shift the picture by
    // half a pixel.
    if (lower % 2 == 0)
        --lower;
    int upper = lower + 2;
    double idealCount = (12 * sigma * sigma - passes * lower * lower - 4 * passes * lower - 3 * passes) / (-4.0 * lower - 4);
    int lowerCount = int(std::lround(idealCount));
    std::vector<float> scratch(pixels.size());
    for (int pass = 0; pass < passes; ++pass) {
        int radius = ((pass < lowerCount ? lower : upper) - 1) / 2;
        // Rows go from pixels to scratch and columns back from scratch to pixels, so each pass
        // ends with its result in pixels and blurLine gets two separate buffers.
        for (int row = 0; row < height; ++row)
            blurLine(pixels.data() + std::ptrdiff_t(row) * width, scratch.data() + std::ptrdiff_t(row) * width, width, 1, radius, outside);
        for (int column = 0; column < width; ++column)
            blurLine(scratch.data() + column, pixels.data() + column, height, width, radius, outside);
    }
}

}

// MARK: - Following the model

ShadowModelFollower::ShadowModelFollower(QObject& owner, ShadowModel& model, std::function<void()> refresh)
    : owner_(owner)
    , refresh_(std::move(refresh))
{
    // Both notifications lead to the same queued refresh, so it does not matter which of them
    // reports a change or whether both do.
    willChange_ = model.objectWillChange.sink([this] { schedule(); });
    valueChanged_ = model.shadowValueChanged.sink([this](const auto&) { schedule(); });
}

// Merges a burst of changes into one refresh on the next turn of the event loop. By then the code
// that made the change has returned, so the refresh reads settled values even when the
// notification came ahead of the change.
void ShadowModelFollower::schedule()
{
    if (pending_)
        return;
    pending_ = true;
    // The owner is the context object of the call, so Qt discards a queued refresh when the owner
    // is destroyed first.
    QMetaObject::invokeMethod(&owner_, [this] {
        // Cleared before the refresh runs: a change made during the refresh then queues another
        // one instead of being lost.
        pending_ = false;
        refresh_();
    }, Qt::QueuedConnection);
}

// MARK: - Layer list

const char* const ShadowLayerList::layerMimeType = "application/x-tn-shadow-layer";

namespace {

// The add button: a circle outline with a "plus" in it, at 30 % opacity; only the circle takes clicks.
class AddLayerButton final : public QAbstractButton {
public:
    AddLayerButton(int diameter, QWidget* parent)
        : QAbstractButton(parent)
        , diameter_(diameter)
    {
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(localized("Add Layer"));
        // Leaves two units around the circle on each side, as the layer swatches do, so both line
        // up in the column.
        setFixedSize(diameter + 4, diameter + 4);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(0.3);
        QColor color = palette().color(QPalette::WindowText);
        QRectF circle(QPointF(width() / 2.0 - diameter_ / 2.0, height() / 2.0 - diameter_ / 2.0), QSizeF(diameter_, diameter_));
        painter.setPen(QPen(color, 1));
        // Half the pen width inwards, so that the outline stays within the circle's diameter.
        painter.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
        int points = std::max(6, int(captionFont(font()).pointSizeF()));
        QPixmap plus = symbolPixmap("plus", points, color, devicePixelRatioF());
        if (!plus.isNull())
            painter.drawPixmap(QPointF(width() / 2.0 - points / 2.0, height() / 2.0 - points / 2.0), plus);
    }
    // Limits clicks to the disc. With diameter 11 the widget is 15 wide and the reach is 6 from
    // its centre at 7.5, so the corners do not respond.
    bool hitButton(const QPoint& position) const override
    {
        QPointF centre(width() / 2.0, height() / 2.0);
        QPointF delta = QPointF(position) - centre;
        return std::hypot(delta.x(), delta.y()) <= diameter_ / 2.0 + 0.5;
    }

private:
    int diameter_;
};

}

// One swatch of the list: it shows a layer's colour, selects on click, and is both source and
// target when layers are reordered. It is a child of the list, which is why a plain reference to
// the list is enough.
ShadowListColor::ShadowListColor(ShadowLayerList& list, std::shared_ptr<Layer> layer, int diameter)
    : QWidget(&list)
    , list_(list)
    , layer_(std::move(layer))
    , diameter_(diameter)
{
    setFixedSize(diameter + 4, diameter + 4);
    setAcceptDrops(true);
}

QSize ShadowListColor::sizeHint() const { return { diameter_ + 4, diameter_ + 4 }; }

bool ShadowListColor::isSelectedLayer() const
{
    auto selected = list_.model().selectedShadow.value();
    // Compares the layers themselves, not the shared pointers; with nothing selected the answer is
    // false.
    return selected && *selected == *layer_;
}

void ShadowListColor::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF circle(QPointF(width() / 2.0 - diameter_ / 2.0, height() / 2.0 - diameter_ / 2.0), QSizeF(diameter_, diameter_));
    painter.setPen(Qt::NoPen);
    painter.setBrush(qColor(layer_->resolvedColor(list_.theme())));
    painter.drawEllipse(circle);
    if (!isSelectedLayer())
        return;
    painter.setBrush(Qt::NoBrush);
    // The dark ring reaches 1.5 inwards and the white one drawn over it only 1, so a thin dark
    // line stays between the white ring and the fill and separates them on light colours.
    painter.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.3), 1.5));
    painter.drawEllipse(circle.adjusted(0.75, 0.75, -0.75, -0.75));
    painter.setPen(QPen(Qt::white, 1));
    painter.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
}

void ShadowListColor::mousePressEvent(QMouseEvent* event)
{
    // A left press may become a click or a drag; pressedAt_ stays set until the release or the
    // drag decides which.
    if (event->button() == Qt::LeftButton)
        pressedAt_ = event->position().toPoint();
    QWidget::mousePressEvent(event);
}

void ShadowListColor::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressedAt_ || (event->position().toPoint() - *pressedAt_).manhattanLength() < QApplication::startDragDistance())
        return;
    // Forgetting the press here keeps later moves from starting a second drag and a later release
    // from selecting the layer.
    pressedAt_.reset();
    auto* drag = new QDrag(this);
    // The list must know the dragged layer before exec starts, since dragEntered ignores a drag
    // for which none is recorded. The drag object takes ownership of the data.
    drag->setMimeData(list_.beginDrag(layer_));
    // A clear picture: nothing follows the pointer, the rows move instead.
    QPixmap clear(10, 10);
    clear.fill(Qt::transparent);
    drag->setPixmap(clear);
    // The list may rebuild its rows during the drag; the list outlives them and ends the drag wherever it ends.
    QPointer<ShadowLayerList> list(&list_);
    // Blocks in its own event loop until the drag is over. A drop on a row has by then already
    // called endDrag, and the second call does nothing.
    drag->exec(Qt::MoveAction);
    if (list)
        list->endDrag();
}

void ShadowListColor::mouseReleaseEvent(QMouseEvent* event)
{
    if (pressedAt_ && event->button() == Qt::LeftButton) {
        pressedAt_.reset();
        list_.model().select(layer_);
    }
}

// Qt delivers press, release, double click, release. The first release has selected the layer, and
// as no press is recorded here, the last release does not select again.
void ShadowListColor::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        list_.model().editColor(layer_);
}

QMenu* ShadowListColor::makeMenu()
{
    auto* menu = new QMenu(this);
    // The menu may outlive this row (a removal rebuilds the list): the actions hold the model and the layer.
    std::weak_ptr<ShadowModel> weakModel = list_.model().shared_from_this();
    auto layer = layer_;
    menu->addAction(symbolIcon("paintbrush.pointed"), localized("Change Color"), menu, [weakModel, layer] {
        if (auto model = weakModel.lock())
            model->editColor(layer);
    });
    // Remove is offered only from two layers up, so this menu cannot empty the list.
    if (list_.model().shadows.value().size() >= 2) {
        menu->addSeparator();
        menu->addAction(symbolIcon("trash"), localized("Remove"), menu, [weakModel, layer] {
            if (auto model = weakModel.lock())
                model->removeShadow(*layer);
        });
    }
    return menu;
}

void ShadowListColor::contextMenuEvent(QContextMenuEvent* event)
{
    auto* menu = makeMenu();
    // popup returns at once, so the menu has to free itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// Reordering happens on entering a row, not on dropping: the dragged layer is moved as soon as the
// pointer reaches another swatch, so the list shows the new order during the drag.
void ShadowListColor::dragEnterEvent(QDragEnterEvent* event)
{
    if (!event->mimeData()->hasFormat(ShadowLayerList::layerMimeType)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    list_.dragEntered(*layer_);
}

void ShadowListColor::dragMoveEvent(QDragMoveEvent* event)
{
    if (!event->mimeData()->hasFormat(ShadowLayerList::layerMimeType)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void ShadowListColor::dropEvent(QDropEvent* event)
{
    if (!event->mimeData()->hasFormat(ShadowLayerList::layerMimeType)) {
        event->ignore();
        return;
    }
    // The order was already changed while rows were entered; the drop only has to close the drag.
    list_.endDrag();
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

// Stretches above and below keep the add button and the rows vertically centred. The follower
// reports only later changes, so the first rows are built by calling refresh directly.
ShadowLayerList::ShadowLayerList(std::shared_ptr<ShadowModel> model, std::shared_ptr<TNTailwind::ZelvoTheme> theme, int swatchDiameter, QWidget* parent)
    : QWidget(parent)
    , model_(std::move(model))
    , theme_(std::move(theme))
    , diameter_(swatchDiameter)
    , rowsLayout_(new QVBoxLayout)
    , add_(new AddLayerButton(11, this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->addStretch(1);
    layout->addWidget(add_, 0, Qt::AlignHCenter);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(rowsLayout_);
    layout->addStretch(1);
    connect(add_, &QAbstractButton::clicked, this, [this] { model_->addShadow(); });
    follower_ = std::make_unique<ShadowModelFollower>(*this, *model_, [this] { refresh(); });
    refresh();
}

ShadowLayerList::~ShadowLayerList() = default;

// Brings the rows in line with the model's layers, reusing the widgets of layers that are still
// there. For layers a, b, c the rows from top to bottom are c, b, a.
void ShadowLayerList::refresh()
{
    const auto layers = model_->shadows.value();
    add_->setVisible(layers.size() < std::size_t(maximumLayers));
    std::map<std::string, ShadowListColor*> kept;
    // rows returns a copy, so taking widgets out of the layout does not disturb the loop. The
    // widgets stay alive as children of the list.
    for (auto* row : rows())
        rowsLayout_->removeWidget(row);
    // From the top down: the last layer first. Rows are kept by id, so a drag under way keeps its source.
    int index = 0;
    for (auto it = layers.rbegin(); it != layers.rend(); ++it, ++index) {
        const auto& layer = *it;
        ShadowListColor* row = nullptr;
        // A matching id is not enough: the row must also hold the very same layer object, or it
        // would go on drawing and editing a replaced one.
        if (auto found = rows_.find(layer->id); found != rows_.end() && found->second->layer() == layer) {
            row = found->second;
            // Whatever is still in rows_ after the loop has no place in the new list and is
            // removed below.
            rows_.erase(found);
        } else {
            row = new ShadowListColor(*this, layer, diameter_);
        }
        rowsLayout_->insertWidget(index, row, 0, Qt::AlignHCenter);
        // A child created after its parent is on screen stays hidden until it is shown explicitly,
        // so new rows depend on this call too.
        row->setVisible(isEnabled() || !hidesRowsWhenDisabled_);
        row->update();
        kept[layer->id] = row;
    }
    for (auto& [id, row] : rows_) {
        row->hide();
        // Deletion waits for the event loop, because the row may be the one whose event handler
        // led to this refresh.
        row->deleteLater();
    }
    rows_ = std::move(kept);
}

ShadowListColor* ShadowLayerList::row(const std::string& layerId) const
{
    auto found = rows_.find(layerId);
    return found == rows_.end() ? nullptr : found->second;
}

// Reads the layout, not rows_, because the map is sorted by id while the layout holds the rows
// from top to bottom.
std::vector<ShadowListColor*> ShadowLayerList::rows() const
{
    std::vector<ShadowListColor*> result;
    for (int i = 0; i < rowsLayout_->count(); ++i)
        if (auto* row = dynamic_cast<ShadowListColor*>(rowsLayout_->itemAt(i)->widget()))
            result.push_back(row);
    return result;
}

// The layer in dragged_ is what later moves work on; the id in the data is not read back here, and
// the drop targets check only that the format is present.
QMimeData* ShadowLayerList::beginDrag(const std::shared_ptr<Layer>& layer)
{
    dragged_ = layer;
    if (dragStateChanged)
        dragStateChanged(true);
    auto* data = new QMimeData;
    data->setData(layerMimeType, QByteArray::fromStdString(layer->id));
    data->setText(QString::fromStdString("shadow layer " + layer->id));
    return data;
}

// May be called more than once for a drag: only the call that finds a dragged layer reports the
// end, so each start is matched by one end.
void ShadowLayerList::endDrag()
{
    const bool wasDragging = dragged_ != nullptr;
    dragged_.reset();
    if (wasDragging && dragStateChanged)
        dragStateChanged(false);
}

void ShadowLayerList::setHidesRowsWhenDisabled(bool hides)
{
    hidesRowsWhenDisabled_ = hides;
    refresh();
}

void ShadowLayerList::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Row visibility depends on the enabled state, and the model sends no notice when that
    // changes.
    if (event->type() == QEvent::EnabledChange)
        refresh();
}

void ShadowLayerList::dragEntered(const Layer& destination)
{
    // A drag begun in another list has the same format but leaves dragged_ empty here, so it moves
    // nothing in this list.
    if (!dragged_)
        return;
    // A copy: the move replaces the list, and the rows that reported this may be rebuilt.
    auto dragged = dragged_;
    model_->moveLayer(*dragged, destination);
}

// MARK: - Position fields and blur slider

ShadowPositionView::ShadowPositionView(std::shared_ptr<ShadowModel> model, int fieldWidth, QWidget* parent)
    : QWidget(parent)
    , model_(std::move(model))
    , x_(new QLineEdit(this))
    , y_(new QLineEdit(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QFont caption = captionFont(font());
    struct Field {
        QLineEdit* field;
        const char* title;
        ShadowModel::Axis axis;
    };
    for (const Field& each : { Field { x_, "X", ShadowModel::Axis::x }, Field { y_, "Y", ShadowModel::Axis::y } }) {
        QLineEdit* field = each.field;
        const ShadowModel::Axis axis = each.axis;
        field->setFont(caption);
        field->setPlaceholderText(localized(each.title));
        field->setAccessibleName(localized(each.title));
        field->setAlignment(Qt::AlignCenter);
        field->setFixedWidth(fieldWidth);
        layout->addWidget(field);
        // textEdited comes from the user's typing and not from setText, so showing a value does
        // not write it back. The selection is read at each edit, so the fields follow whichever
        // layer is selected then.
        connect(field, &QLineEdit::textEdited, this, [this, axis](const QString& text) {
            model_->setPosition(model_->selectedShadow.value(), axis, text.toStdString());
        });
        // The edit's end shows the model's value again, in the field that kept its text while typed in.
        connect(field, &QLineEdit::editingFinished, this, [this, field, axis] {
            if (auto layer = model_->selectedShadow.value())
                field->setText(QString::fromStdString(ShadowModel::positionText(*layer, axis, 0, 0)));
        });
    }
    // The preview centres this view by its width and height right after creating it, so the size
    // must be settled here.
    adjustSize();
}

// Shows the selected layer's position shifted by a drag under way; dx and dy are zero when there
// is none. Without a selection the fields keep their last text.
void ShadowPositionView::showOffsets(double dx, double dy)
{
    auto layer = model_->selectedShadow.value();
    if (!layer)
        return;
    showText(*x_, QString::fromStdString(ShadowModel::positionText(*layer, ShadowModel::Axis::x, dx, dy)));
    showText(*y_, QString::fromStdString(ShadowModel::positionText(*layer, ShadowModel::Axis::y, dx, dy)));
}

ShadowBlurSlider::ShadowBlurSlider(std::shared_ptr<ShadowModel> model, QWidget* parent)
    : QSlider(Qt::Horizontal, parent)
    , model_(std::move(model))
{
    // The slider counts in whole steps of 1/scale, so it covers blur radii from 0 to 40. A page
    // step is 4 units of radius.
    setRange(0, 40 * scale);
    setSingleStep(scale / 10);
    setPageStep(scale * 4);
    setAttribute(Qt::WA_MacMiniSize);
    setAccessibleName(localized("Blur"));
    // The user's moves only: showing a value never writes it back.
    connect(this, &QSlider::valueChanged, this, [this](int position) {
        model_->setBlur(model_->selectedShadow.value(), double(position) / scale);
    });
    follower_ = std::make_unique<ShadowModelFollower>(*this, *model_, [this] { refresh(); });
    refresh();
}

void ShadowBlurSlider::refresh()
{
    auto layer = model_->selectedShadow.value();
    if (!layer)
        return;
    // Without the blocker a shown value would come back through valueChanged. A radius of 55 is
    // shown at 40, and merely displaying it would then set the layer's blur to 40.
    const QSignalBlocker blocker(this);
    double radius = layer->radius.value();
    // NaN passes through clamp and has no defined result in lround, so it is shown as 0.
    setValue(std::isnan(radius) ? 0 : int(std::lround(std::clamp(radius, 0.0, 40.0) * scale)));
}

// MARK: - Masks

const ShadowMaskCache::Tinted& ShadowMaskCache::mask(Kind kind, double boxSize, double cornerRadius, double blurRadius, double pixelRatio, QRgb color)
{
    // Works in two stages: alpha_ holds the blurred shape without colour, tinted_ the coloured
    // image. A new colour only repeats the cheap tinting. The returned reference points into
    // tinted_, which a later call may clear, so callers must finish with it before asking for
    // another mask.
    Key key { int(kind), boxSize, cornerRadius, std::max(0.0, blurRadius), pixelRatio };
    if (auto found = tinted_.find({ key, color }); found != tinted_.end())
        return found->second;
    // Bounded: a slider sweep makes a mask per step.
    if (tinted_.size() > 48)
        tinted_.clear();
    // Clearing comes before the lookup below, otherwise it would invalidate the iterator in use.
    if (alpha_.size() > 24)
        alpha_.clear();

    auto made = alpha_.find(key);
    if (made == alpha_.end()) {
        // Half the blur radius serves as standard deviation. For an outer mask with box 100 and
        // radius 10, sigma is 5, pad 16 and side 132, which at pixel ratio 2 makes 264 pixels and
        // an origin of (-66, -66). The inner mask adds 50 to pad.
        const double sigma = std::max(0.0, blurRadius) / 2;
        // The blur's reach; an inner mask also covers the box at its largest offset (half the box each way).
        double pad = std::ceil(3 * sigma) + 1 + (kind == Kind::inner ? boxSize / 2 : 0);
        const double side = boxSize + 2 * pad;
        const int pixels = std::max(1, int(std::ceil(side * pixelRatio)));
        QImage shape(pixels, pixels, QImage::Format_Alpha8);
        // An outer mask is an opaque box on a clear ground; an inner one is an opaque ground with
        // a box-shaped hole, whose blurred edge falls into the box as its shadow.
        shape.fill(kind == Kind::inner ? 255 : 0);
        {
            QPainter painter(&shape);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.scale(pixelRatio, pixelRatio);
            painter.setPen(Qt::NoPen);
            // Source mode replaces the pixels. With the default mode, painting the hole in a
            // transparent colour would change nothing.
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.setBrush(kind == Kind::inner ? QColor(0, 0, 0, 0) : QColor(0, 0, 0, 255));
            painter.drawRoundedRect(QRectF(pad, pad, boxSize, boxSize), cornerRadius, cornerRadius);
        }
        std::vector<float> values(std::size_t(pixels) * std::size_t(pixels));
        for (int row = 0; row < pixels; ++row) {
            const uchar* line = shape.constScanLine(row);
            for (int column = 0; column < pixels; ++column)
                values[std::size_t(row) * pixels + column] = line[column] / 255.0f;
        }
        // The blur runs on device pixels, hence the scaled sigma. Beyond the image an inner mask
        // continues opaque and an outer one clear; other edge values would fade or darken the
        // border.
        gaussianBlur(values, pixels, pixels, sigma * pixelRatio, kind == Kind::inner ? 1.0f : 0.0f);
        for (int row = 0; row < pixels; ++row) {
            uchar* line = shape.scanLine(row);
            for (int column = 0; column < pixels; ++column)
                line[column] = uchar(std::clamp(std::lround(values[std::size_t(row) * pixels + column] * 255.0f), 0L, 255L));
        }
        // The origin is the image's top left corner relative to the box's centre, in logical
        // units, so drawing needs only the centre and the shadow's offset added.
        made = alpha_.emplace(key, std::pair { std::move(shape), QPointF(-boxSize / 2 - pad, -boxSize / 2 - pad) }).first;
    }

    const QImage& alpha = made->second.first;
    QImage tinted(alpha.size(), QImage::Format_ARGB32_Premultiplied);
    const int red = qRed(color), green = qGreen(color), blue = qBlue(color), opacity = qAlpha(color);
    for (int row = 0; row < alpha.height(); ++row) {
        const uchar* in = alpha.constScanLine(row);
        auto* out = reinterpret_cast<QRgb*>(tinted.scanLine(row));
        for (int column = 0; column < alpha.width(); ++column) {
            // The format stores premultiplied colour, so each channel is scaled by the final
            // alpha. Coverage 128 with opacity 84 gives alpha 42, and a full red channel becomes
            // 42 as well.
            int a = in[column] * opacity / 255;
            out[column] = qRgba(red * a / 255, green * a / 255, blue * a / 255, a);
        }
    }
    // Makes the painter draw the image at its logical size, not at one unit per device pixel.
    tinted.setDevicePixelRatio(pixelRatio);
    return tinted_.emplace(std::pair { key, color }, Tinted { std::move(tinted), made->second.second }).first->second;
}

// MARK: - Preview

ShadowPreview::ShadowPreview(std::shared_ptr<ShadowModel> model, std::shared_ptr<TNTailwind::ZelvoTheme> theme, int margin, QWidget* parent)
    : QWidget(parent)
    , model_(std::move(model))
    , theme_(std::move(theme))
    , margin_(margin)
    , position_(new ShadowPositionView(model_, 50, this))
{
    // The margin leaves room for shadows on each side: a box of 100 with margin 100 gives a side
    // of 300. This size must be set before boxCentre is used below, as that reads the widget's
    // size.
    const int side = int(std::ceil(model_->size.value())) + 2 * margin_;
    setFixedSize(side, side);
    // The fields' centre lies 40 to the right of the box's right edge, level with the box's centre.
    QPointF fields = boxCentre() + QPointF(model_->size.value() * 0.5 + 40, 0);
    position_->move(int(std::lround(fields.x() - position_->width() / 2.0)), int(std::lround(fields.y() - position_->height() / 2.0)));
    position_->raise();
    follower_ = std::make_unique<ShadowModelFollower>(*this, *model_, [this] { refresh(); });
    refresh();
}

ShadowPreview::~ShadowPreview() = default;

void ShadowPreview::refresh()
{
    // The fields and the painted picture use the same drag offset, so the numbers match the handle
    // while it moves.
    position_->showOffsets(drag_.x(), drag_.y());
    update();
}

QPointF ShadowPreview::boxCentre() const { return { width() / 2.0, height() / 2.0 }; }

// Painting and hit testing both use this point, so the handle is grabbed where it is drawn.
// Without a selection it falls back to the box's centre.
QPointF ShadowPreview::handleCentre() const
{
    auto selected = model_->selectedShadow.value();
    if (!selected)
        return boxCentre();
    auto [x, y] = selected->draggedPosition(drag_.x(), drag_.y());
    return boxCentre() + QPointF(model_->pointsFromOffset(x), model_->pointsFromOffset(y));
}

QColor ShadowPreview::resolved(const Layer& layer) const { return qColor(layer.resolvedColor(theme_.get())); }

// Paints from back to front: outer shadows, box, inner shadows clipped to the box, centre lines,
// border, handle. Only the selected layer is shifted by the current drag.
void ShadowPreview::render(QPainter& painter, double pixelRatio)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const double size = model_->size.value();
    const double corner = model_->radius.value();
    const QPointF centre = boxCentre();
    const auto selected = model_->selectedShadow.value();
    auto place = [&](const ShadowMaskCache::Tinted& mask, double x, double y) {
        painter.drawImage(centre + mask.origin + QPointF(model_->pointsFromOffset(x), model_->pointsFromOffset(y)), mask.image);
    };

    const bool showsShadows = isEnabled() || !hidesShadowsWhenDisabled_;
    // The cast shadows, under the box.
    for (const auto& layer : showsShadows ? model_->outerShadows() : ShadowModel::Layers {}) {
        bool dragged = selected && *layer == *selected;
        auto [x, y] = layer->draggedPosition(dragged ? drag_.x() : 0, dragged ? drag_.y() : 0);
        place(masks_.mask(ShadowMaskCache::Kind::outer, size, corner, layer->radius.value(), pixelRatio, resolved(*layer).rgba()), x, y);
    }

    // The box: white, with the inner shadows inside it.
    QPainterPath box;
    box.addRoundedRect(QRectF(centre.x() - size / 2, centre.y() - size / 2, size, size), corner, corner);
    // Three cases: a default fill while shadows are hidden, the temporary style during a drag, and
    // otherwise the model's own style.
    const TNTailwind::InnerShadowFill fill = !showsShadows ? TNTailwind::InnerShadowFill {}
        : innerDragStyle_                          ? *innerDragStyle_
                                                   : model_->innerShadowStyle.value();
    painter.fillPath(box, qColor(fill.fill));
    painter.save();
    painter.setClipPath(box);
    for (const auto& inner : fill.shadows)
        place(masks_.mask(ShadowMaskCache::Kind::inner, size, corner, inner.radius, pixelRatio, qColor(inner.color).rgba()), inner.x, inner.y);
    // The clip has to be lifted here, or the handle would vanish as soon as it leaves the box.
    painter.restore();

    // The centre lines and the border.
    QPen dashed(QColor::fromRgbF(0.5, 0.5, 0.5, 0.2), 1);
    dashed.setDashPattern({ 8, 2 });
    painter.setPen(dashed);
    painter.drawLine(QPointF(centre.x() - size / 2, centre.y()), QPointF(centre.x() + size / 2, centre.y()));
    painter.drawLine(QPointF(centre.x(), centre.y() - size / 2), QPointF(centre.x(), centre.y() + size / 2));
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(box);

    // The handle at the selected layer's offset.
    if (!selected)
        return;
    constexpr double handle = 14;
    const QPointF at = handleCentre();
    const auto& glow = masks_.mask(ShadowMaskCache::Kind::outer, handle, handle / 2, 10, pixelRatio, qRgba(0, 0, 0, 84));
    painter.drawImage(at + glow.origin, glow.image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(resolved(*selected));
    painter.drawEllipse(at, handle / 2, handle / 2);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.3), 1));
    painter.drawEllipse(at, handle / 2 - 0.5, handle / 2 - 0.5);
}

void ShadowPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    render(painter, devicePixelRatioF());
}

// Shared by the press and the double click. It fixes the point from which moves are measured and
// announces the drag to the model, with the Shift state, and to the listener.
void ShadowPreview::beginDrag(QMouseEvent* event)
{
    pressedAt_ = event->position();
    drag_ = {};
    // A drag starts on the press itself: a press and release is a drag of length zero.
    innerDragStyle_ = model_->makeInnerShadowStyle(0, 0);
    if (dragStateChanged)
        dragStateChanged(true);
    model_->dragChanged(0, 0, event->modifiers().testFlag(Qt::ShiftModifier));
    refresh();
}

void ShadowPreview::mousePressEvent(QMouseEvent* event)
{
    QPointF delta = event->position() - handleCentre();
    // The handle has a radius of 7; a press up to 8 from its centre still counts. Other presses go
    // to the base class.
    if (event->button() != Qt::LeftButton || !model_->selectedShadow.value() || std::hypot(delta.x(), delta.y()) > 8) {
        QWidget::mousePressEvent(event);
        return;
    }
    beginDrag(event);
}

void ShadowPreview::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressedAt_)
        return;
    // Measured from the press point, not from the previous move, so rounding does not add up. The
    // distance is converted from points into the model's offset units.
    QPointF moved = event->position() - *pressedAt_;
    drag_ = QPointF(model_->offsetFromPoints(moved.x()), model_->offsetFromPoints(moved.y()));
    innerDragStyle_ = model_->makeInnerShadowStyle(drag_.x(), drag_.y());
    model_->dragChanged(drag_.x(), drag_.y(), event->modifiers().testFlag(Qt::ShiftModifier));
    refresh();
}

void ShadowPreview::mouseReleaseEvent(QMouseEvent* event)
{
    if (!pressedAt_ || event->button() != Qt::LeftButton)
        return;
    QPointF moved = event->position() - *pressedAt_;
    pressedAt_.reset();
    // The temporary offset and style are dropped as the final offset goes to the model; kept any
    // longer, they would still shift the handle and the selected shadow when painting.
    drag_ = {};
    innerDragStyle_.reset();
    model_->dragEnded(model_->offsetFromPoints(moved.x()), model_->offsetFromPoints(moved.y()));
    if (dragStateChanged)
        dragStateChanged(false);
    refresh();
}

void ShadowPreview::mouseDoubleClickEvent(QMouseEvent* event)
{
    QPointF delta = event->position() - handleCentre();
    if (event->button() != Qt::LeftButton || !model_->selectedShadow.value() || std::hypot(delta.x(), delta.y()) > 8)
        return;
    // Toggled before the drag begins, so that the temporary inner style is made from the layer's
    // new kind. Qt sends this event in place of the second press, and the release that follows
    // ends the drag started here.
    model_->toggleInner();
    // The second press of the double click is a drag of its own, as the first was.
    beginDrag(event);
}

// MARK: - Editor and detail pane

ShadowEditor::ShadowEditor(std::shared_ptr<ShadowModel> model, std::shared_ptr<TNTailwind::ZelvoTheme> theme, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(30);
    layout->setContentsMargins(0, 0, 0, 0);
    list_ = new ShadowLayerList(model, theme, 15, this);
    layout->addWidget(list_);
    // The preview with the blur slider over it, 30 below the box's lower edge.
    stack_ = new QWidget(this);
    preview_ = new ShadowPreview(model, theme, 100, stack_);
    blur_ = new ShadowBlurSlider(model, stack_);
    // The slider lies in no layout, and placeBlur centres it by its width and height, so it is
    // sized first.
    blur_->resize(100, blur_->sizeHint().height());
    // The value arrives before it is stored: the slider is placed from the delivered size.
    sizeChange_ = model->size.publisher().sink([this](double size) { placeBlur(size); });
    blur_->raise();
    list_->raise();
    layout->addWidget(stack_);
    layout->addStretch(1);
}

// Centres the slider below the box. With a box of 100 in a preview of 300 its centre lands at
// (150, 230).
void ShadowEditor::placeBlur(double size)
{
    const QPointF centre = preview_->boxCentre() + QPointF(0, size * 0.5 + 30);
    blur_->move(int(std::lround(centre.x() - blur_->width() / 2.0)), int(std::lround(centre.y() - blur_->height() / 2.0)));
    // The stack grows when the slider reaches below the preview. bottom() is the last row inside
    // the slider, so one is added to get a height.
    stack_->setFixedSize(preview_->width(), std::max(preview_->height(), blur_->geometry().bottom() + 1));
}

ShadowView::ShadowView(std::shared_ptr<TNTailwind::Shadow> shadow, std::shared_ptr<ShadowModel> model, std::shared_ptr<TNTailwind::ZelvoTheme> theme,
    QWidget* parent)
    : QWidget(parent)
    , shadow_(std::move(shadow))
    , name_(new QLineEdit(this))
    , editor_(new ShadowEditor(std::move(model), std::move(theme), this))
{
    auto* form = new QFormLayout(this);
    name_->setFixedWidth(150);
    name_->setText(QString::fromStdString(shadow_->name.value()));
    name_->setAccessibleName(localized("Name"));
    form->addRow(localized("Name"), name_);
    form->addRow(editor_);
    // Each edit goes straight into the shadow's name; nothing waits for the end of editing.
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) { shadow_->name = text.toStdString(); });
}

}
