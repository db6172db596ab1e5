/*
 * Arranges a shadow editor in one row: layer list, preview, and a column with position and blur
 * controls. All four work on the same editor object, taken from the ShadowModel. This view adds
 * what joins them: it reports the start and end of drags to the model as gestures, and shows the
 * preview's current drag in the position fields. refreshEnabled copies the model's enabled flag to
 * the parts when called.
 */
#include "TNZelvoInspector/view/ShadowView.h"

#include "TNZelvoInspector/ShadowModel.h"

#include <TNTailwindUI/ShadowEditor.h>

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace TNZelvoInspector {

namespace {

/// Room around the box for the cast shadows, within the editor's height.
constexpr int previewMargin = (ShadowView::editorHeight - int(ShadowModel::previewSize)) / 2;

}

// The model must not be null. The parts read model_->editor while being constructed, so model_ has
// to be declared before them in the class.
ShadowView::ShadowView(std::shared_ptr<ShadowModel> model, std::shared_ptr<TNTailwind::ZelvoTheme> theme, QWidget* parent)
    : QWidget(parent)
    , model_(std::move(model))
    , list_(new TNTailwindUI::ShadowLayerList(model_->editor, theme, 15, this))
    , preview_(new TNTailwindUI::ShadowPreview(model_->editor, theme, previewMargin, this))
    , position_(new TNTailwindUI::ShadowPositionView(model_->editor, fieldWidth, this))
    , blur_(new TNTailwindUI::ShadowBlurSlider(model_->editor, this))
{
    setFixedHeight(editorHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(list_);
    row->addWidget(preview_);
    // The preview's own fields sit outside its narrow square here: these replace them, beside it.
    preview_->positionView()->hide();
    list_->setHidesRowsWhenDisabled(true);
    preview_->setHidesShadowsWhenDisabled(true);
    auto* controls = new QVBoxLayout;
    controls->setSpacing(6);
    controls->addStretch(1);
    controls->addWidget(position_, 0, Qt::AlignLeft);
    blur_->setFixedWidth(70);
    controls->addWidget(blur_, 0, Qt::AlignLeft);
    controls->addStretch(1);
    row->addLayout(controls);
    row->addStretch(1);

    // The callbacks hold the model weakly, so they do not extend its life and do nothing once it
    // is gone.
    std::weak_ptr<ShadowModel> weak = model_;
    auto gesture = [weak](bool began) {
        if (auto model = weak.lock())
            began ? model->beginGesture() : model->endGesture();
    };
    preview_->dragStateChanged = gesture;
    list_->dragStateChanged = gesture;
    // These signals frame a mouse drag of the handle; changes by keyboard emit neither and so open
    // no gesture.
    connect(blur_, &QSlider::sliderPressed, this, [gesture] { gesture(true); });
    connect(blur_, &QSlider::sliderReleased, this, [gesture] { gesture(false); });
    follower_ = std::make_unique<TNTailwindUI::ShadowModelFollower>(*this, *model_->editor, [this] {
        const QPointF drag = preview_->dragTranslation();
        position_->showOffsets(drag.x(), drag.y());
    });
    // No drag is under way yet, so the offsets start at zero.
    position_->showOffsets(0, 0);
    refreshEnabled();
}

ShadowView::~ShadowView() = default;

QSlider* ShadowView::blurSlider() const { return blur_; }

void ShadowView::refreshEnabled()
{
    const bool enabled = model_->enabled;
    list_->setEnabled(enabled);
    preview_->setEnabled(enabled);
    position_->setEnabled(enabled);
    blur_->setEnabled(enabled);
    // setEnabled has no effect when the state is unchanged, so a repaint is requested in either
    // case.
    preview_->update();
}

}
