#pragma once

#include "TNZelvoInspector/KindContextModel.h"

#include <TNZelvoExtensions/TNInspectorProtocols.h>
#include <TNZelvoExtensions/TNThemeShadowValue.h>

#include <string>

namespace TNZelvoInspector {

/// The row of a theme shadow property: the value at the responsive handler's prefix, named (a pop-up only, 22
/// high) or custom (the pop-up and the shadow editor, 136 high).
class ThemeShadowContextModel final : public KindContextModel {
public:
    static constexpr double namedHeight = 22;
    static constexpr double customHeight = 136;

    std::string itemIdentifier() const override { return "ThemeShadowVC"; }
    double height(double) const override { return viewHeight_; }
    Platform::PassthroughSubject<void>* heightChangedSubject() override { return &viewHeightSubject; }

    /// Fires when the height changed.
    Platform::PassthroughSubject<void> viewHeightSubject;
    /// The stored value changed (the editor's own writes included) or the global override was switched.
    Platform::PassthroughSubject<void> shadowChanged;

    /// The value at the prefix; no entry reads as the default value (theme shadow "md"). Sets the height.
    TNZelvoExtensions::TNThemeShadowValue currentShadowValue();
    /// Writes at the prefix unless the value equals the stored one (same name and layer ids); sets the height.
    void setCurrentShadowValue(const TNZelvoExtensions::TNThemeShadowValue& value,
        TNZelvoExtensions::EditPhase phase = TNZelvoExtensions::EditPhase::committed);

protected:
    using KindContextModel::KindContextModel;
    template <class T, class... Args>
    friend std::shared_ptr<T> makeModel(Args&&... args);
    void setUp() override;
    void handlersReportedChange() override { shadowChanged.send(); }

private:
    void setViewHeight(const TNZelvoExtensions::TNThemeShadowValue& value);
    double viewHeight_ = namedHeight;
};

}
