#pragma once
// The shadow editor's widgets over a ShadowModel: the column of layer swatches, the preview with its handle and
// position fields, the blur slider, their arrangement, and the detail pane of a theme shadow with its name
// field. The list, the fields and the preview take the model and their sizes from their creator, so other
// editors of shadow layers can use them as they are.

#include <TNTailwind/editors/ShadowModel.h>

#include <Platform/Cancellable.h>

#include <QAbstractButton>
#include <QImage>
#include <QPointF>
#include <QSlider>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

class QLineEdit;
class QMenu;
class QMimeData;
class QVBoxLayout;

namespace TNTailwind {
class Shadow;
class ZelvoTheme;
}

namespace TNTailwindUI {

class ShadowLayerList;

/// Runs `refresh` at the next turn of the event loop after the model or one of its layers changes; many
/// changes in one turn give one refresh.
class ShadowModelFollower {
public:
    ShadowModelFollower(QObject& owner, TNTailwind::ShadowModel& model, std::function<void()> refresh);

private:
    void schedule();

    QObject& owner_;
    std::function<void()> refresh_;
    bool pending_ = false;
    Platform::AnyCancellable willChange_;
    Platform::AnyCancellable valueChanged_;
};

/// One layer's swatch: its colour in a circle, rings while it is the selected layer, a context menu, and the
/// drag source and drop target of the list's reordering.
class ShadowListColor final : public QWidget {
public:
    ShadowListColor(ShadowLayerList& list, std::shared_ptr<TNTailwind::ShadowModel::Shadow> layer, int diameter);

    const std::shared_ptr<TNTailwind::ShadowModel::Shadow>& layer() const { return layer_; }
    bool isSelectedLayer() const;
    /// The context menu, made anew; the caller owns it.
    QMenu* makeMenu();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    ShadowLayerList& list_;
    std::shared_ptr<TNTailwind::ShadowModel::Shadow> layer_;
    int diameter_;
    std::optional<QPoint> pressedAt_;
};

/// The layer column: the add button (while there are fewer than five layers) over one swatch per layer, the
/// last layer at the top. A click selects, a double click opens the colour panel, a drag reorders.
class ShadowLayerList final : public QWidget {
public:
    static constexpr int maximumLayers = 5;
    static const char* const layerMimeType;

    ShadowLayerList(std::shared_ptr<TNTailwind::ShadowModel> model, std::shared_ptr<TNTailwind::ZelvoTheme> theme, int swatchDiameter = 15,
        QWidget* parent = nullptr);
    ~ShadowLayerList() override;

    TNTailwind::ShadowModel& model() { return *model_; }
    const TNTailwind::ZelvoTheme* theme() const { return theme_.get(); }

    /// Brings the rows to the model now.
    void refresh();
    QAbstractButton* addButton() const { return add_; }
    /// The swatch of a layer id, or null; the swatches from the top down.
    ShadowListColor* row(const std::string& layerId) const;
    std::vector<ShadowListColor*> rows() const;

    /// The layer being dragged in the list, or null.
    const std::shared_ptr<TNTailwind::ShadowModel::Shadow>& draggedLayer() const { return dragged_; }
    /// Starts a drag of `layer`: it becomes the dragged layer; the data offered is the internal format and a
    /// plain-text description.
    QMimeData* beginDrag(const std::shared_ptr<TNTailwind::ShadowModel::Shadow>& layer);
    /// The pointer entered the row of `destination` during a drag: the dragged layer takes its place.
    void dragEntered(const TNTailwind::ShadowModel::Shadow& destination);
    /// The drag ended, dropped or not.
    void endDrag();
    /// Told true when a reordering drag starts and false when it ends, so an owner can make it one edit.
    std::function<void(bool)> dragStateChanged;
    /// When set, a disabled list shows no rows (the inspector's editor); the theme editor keeps them, greyed.
    void setHidesRowsWhenDisabled(bool hides);

protected:
    void changeEvent(QEvent* event) override;

private:
    std::shared_ptr<TNTailwind::ShadowModel> model_;
    std::shared_ptr<TNTailwind::ZelvoTheme> theme_;
    int diameter_;
    QVBoxLayout* rowsLayout_;
    QAbstractButton* add_;
    std::map<std::string, ShadowListColor*> rows_;
    std::shared_ptr<TNTailwind::ShadowModel::Shadow> dragged_;
    bool hidesRowsWhenDisabled_ = false;
    std::unique_ptr<ShadowModelFollower> follower_;
};

/// The "X" and "Y" fields of the selected layer: they show its offset with the preview's drag, and store what
/// is typed at each keystroke. A field being edited keeps its text.
class ShadowPositionView final : public QWidget {
public:
    ShadowPositionView(std::shared_ptr<TNTailwind::ShadowModel> model, int fieldWidth = 50, QWidget* parent = nullptr);

    /// Shows the selected layer's offsets with a drag (offset units).
    void showOffsets(double dx, double dy);
    QLineEdit* xField() const { return x_; }
    QLineEdit* yField() const { return y_; }

private:
    std::shared_ptr<TNTailwind::ShadowModel> model_;
    QLineEdit* x_;
    QLineEdit* y_;
};

/// The blur slider of the selected layer: 0 to 40, continuous.
class ShadowBlurSlider final : public QSlider {
public:
    static constexpr int scale = 100;
    explicit ShadowBlurSlider(std::shared_ptr<TNTailwind::ShadowModel> model, QWidget* parent = nullptr);
    void refresh();

private:
    std::shared_ptr<TNTailwind::ShadowModel> model_;
    std::unique_ptr<ShadowModelFollower> follower_;
};

/// Blurred masks of the rounded box (outer shadows) and of its outside (inner shadows), blurred as CSS blurs a
/// box shadow (a Gaussian of standard deviation radius / 2). Each mask is made once per shape, radius and pixel
/// ratio and tinted once per colour; a drag step only translates them.
class ShadowMaskCache {
public:
    enum class Kind { outer, inner };
    /// The tinted mask and the offset, in points, of its top-left corner from the box's centre.
    struct Tinted {
        QImage image;
        QPointF origin;
    };
    const Tinted& mask(Kind kind, double boxSize, double cornerRadius, double blurRadius, double pixelRatio, QRgb color);
    std::size_t size() const { return tinted_.size(); }

private:
    using Key = std::tuple<int, double, double, double, double>;
    std::map<Key, std::pair<QImage, QPointF>> alpha_;
    std::map<std::pair<Key, QRgb>, Tinted> tinted_;
};

/// The preview: the outer layers cast around the box, the inner ones in its fill, the centre lines, the border
/// and the selected layer's handle, which a drag moves (Shift for steps of 2) and a double click turns inner or
/// outer. The widget is larger than the box, to show the shadows around it; the box sits at its centre.
class ShadowPreview final : public QWidget {
public:
    ShadowPreview(std::shared_ptr<TNTailwind::ShadowModel> model, std::shared_ptr<TNTailwind::ZelvoTheme> theme, int margin = 100,
        QWidget* parent = nullptr);
    ~ShadowPreview() override;

    void refresh();
    /// The box's centre in widget coordinates.
    QPointF boxCentre() const;
    /// The handle's centre in widget coordinates.
    QPointF handleCentre() const;
    /// The drag under way, in offset units (zero when none).
    QPointF dragTranslation() const { return drag_; }
    ShadowPositionView* positionView() const { return position_; }
    /// Told true when a handle drag starts and false once its end is stored, so an owner can make it one edit.
    std::function<void(bool)> dragStateChanged;
    /// When set, a disabled preview shows the white box and the handle without shadows (the inspector's
    /// editor); the theme editor keeps showing a locked shadow.
    void setHidesShadowsWhenDisabled(bool hides)
    {
        hidesShadowsWhenDisabled_ = hides;
        update();
    }
    /// Draws the whole preview (also used by benchmarks, onto an image).
    void render(QPainter& painter, double pixelRatio);
    ShadowMaskCache& masks() { return masks_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void beginDrag(QMouseEvent* event);
    QColor resolved(const TNTailwind::ShadowModel::Shadow& layer) const;

    std::shared_ptr<TNTailwind::ShadowModel> model_;
    std::shared_ptr<TNTailwind::ZelvoTheme> theme_;
    int margin_;
    ShadowPositionView* position_;
    std::optional<QPointF> pressedAt_;
    QPointF drag_;
    std::optional<TNTailwind::InnerShadowFill> innerDragStyle_;
    ShadowMaskCache masks_;
    bool hidesShadowsWhenDisabled_ = false;
    std::unique_ptr<ShadowModelFollower> follower_;
};

/// The layer column beside the preview, the blur slider under it.
class ShadowEditor final : public QWidget {
public:
    ShadowEditor(std::shared_ptr<TNTailwind::ShadowModel> model, std::shared_ptr<TNTailwind::ZelvoTheme> theme, QWidget* parent = nullptr);

    ShadowLayerList* list() const { return list_; }
    ShadowPreview* preview() const { return preview_; }
    ShadowBlurSlider* blurSlider() const { return blur_; }

private:
    /// The slider's centre lies `size` x 0.5 + 30 below the box's centre.
    void placeBlur(double size);

    ShadowLayerList* list_;
    QWidget* stack_;
    ShadowPreview* preview_;
    ShadowBlurSlider* blur_;
    Platform::AnyCancellable sizeChange_;
};

/// The detail pane of one theme shadow: its "Name" field (each change written into the shadow's name) over the
/// shadow editor.
class ShadowView final : public QWidget {
public:
    ShadowView(std::shared_ptr<TNTailwind::Shadow> shadow, std::shared_ptr<TNTailwind::ShadowModel> model,
        std::shared_ptr<TNTailwind::ZelvoTheme> theme, QWidget* parent = nullptr);

    QLineEdit* nameField() const { return name_; }
    ShadowEditor* editor() const { return editor_; }

private:
    std::shared_ptr<TNTailwind::Shadow> shadow_;
    QLineEdit* name_;
    ShadowEditor* editor_;
};

}
