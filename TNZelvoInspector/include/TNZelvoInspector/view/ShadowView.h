#pragma once

#include <QWidget>

#include <memory>

class QSlider;

namespace TNTailwind {
class ZelvoTheme;
}

namespace TNTailwindUI {
class ShadowBlurSlider;
class ShadowLayerList;
class ShadowModelFollower;
class ShadowPositionView;
class ShadowPreview;
}

namespace TNZelvoInspector {

class ShadowModel;

/// The shadow editor of a theme shadow row, 114 high: the layer column, the 80-point preview with its handle,
/// the "X" and "Y" fields and the blur slider beside it. Handle drags, slider moves and reordering drags are
/// gestures of the model, so each reaches the host as changing edits closed by one committed edit. Disabled,
/// it shows the white box, the handle and the fields, and nothing reacts.
class ShadowView final : public QWidget {
public:
    static constexpr int editorHeight = 114;
    static constexpr int fieldWidth = 40;

    ShadowView(std::shared_ptr<ShadowModel> model, std::shared_ptr<TNTailwind::ZelvoTheme> theme, QWidget* parent = nullptr);
    ~ShadowView() override;

    ShadowModel& model() { return *model_; }
    TNTailwindUI::ShadowLayerList* list() const { return list_; }
    TNTailwindUI::ShadowPreview* preview() const { return preview_; }
    TNTailwindUI::ShadowPositionView* positionView() const { return position_; }
    QSlider* blurSlider() const;

    /// Follows the model's `enabled`.
    void refreshEnabled();

private:
    std::shared_ptr<ShadowModel> model_;
    TNTailwindUI::ShadowLayerList* list_;
    TNTailwindUI::ShadowPreview* preview_;
    TNTailwindUI::ShadowPositionView* position_;
    TNTailwindUI::ShadowBlurSlider* blur_;
    std::unique_ptr<TNTailwindUI::ShadowModelFollower> follower_;
};

}
