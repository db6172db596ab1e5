#pragma once

#include "TNZelvoInspector/KindContextModel.h"

#include <TNZelvoExtensions/TNInspectorProtocols.h>
#include <TNZelvoExtensions/TNThemeBorderRadiusValue.h>
#include <TNZelvoExtensions/TNThemeBorderWidthValue.h>

#include <string>

namespace TNZelvoInspector {

/// What the border width and border radius rows share: the value at the handler's prefix, written back from the
/// editor. A write goes nowhere without a context, and not when it equals the value at the prefix being edited
/// (the key holds a responsive value, never a bare one), unless it closes changing edits already written.
class ThemeBorderContextModel : public KindContextModel {
public:
    /// The stored value changed from outside the editor (either handler reported).
    virtual Platform::PassthroughSubject<void>& borderChanged() = 0;

protected:
    using KindContextModel::KindContextModel;
    /// Whether an edit goes to the host, given whether it equals the stored value; keeps the open-drag state.
    bool admitsWrite(bool equalsStored, TNZelvoExtensions::EditPhase phase);
    void handlersReportedChange() override { borderChanged().send(); }

private:
    bool changeOpen_ = false;
};

/// The row of a theme border width property: 110 high at any width.
class ThemeBorderWidthContextModel final : public ThemeBorderContextModel {
public:
    std::string itemIdentifier() const override { return "ThemeBorderWidthVC"; }
    double height(double) const override { return 110; }

    Platform::PassthroughSubject<void> borderWidthChanged;
    Platform::PassthroughSubject<void>& borderChanged() override { return borderWidthChanged; }

    /// The value at the handler's prefix; a missing or other kind of entry reads as the default value.
    TNZelvoExtensions::TNThemeBorderWidthValue themeBorderWidthValue() const;
    void setThemeBorderWidthValue(const TNZelvoExtensions::TNThemeBorderWidthValue& value,
        TNZelvoExtensions::EditPhase phase = TNZelvoExtensions::EditPhase::committed);

protected:
    using ThemeBorderContextModel::ThemeBorderContextModel;
    template <class T, class... Args>
    friend std::shared_ptr<T> makeModel(Args&&... args);
    void setUp() override;
};

/// The row of a theme border radius property: 50 high at any width.
class ThemeBorderRadiusContextModel final : public ThemeBorderContextModel {
public:
    std::string itemIdentifier() const override { return "ThemeBorderRadiusVC"; }
    double height(double) const override { return 50; }

    Platform::PassthroughSubject<void> borderRadiusChanged;
    Platform::PassthroughSubject<void>& borderChanged() override { return borderRadiusChanged; }

    /// The value at the handler's prefix; a missing or other kind of entry reads as the default value.
    TNZelvoExtensions::TNThemeBorderRadiusValue themeBorderRadiusValue() const;
    void setThemeBorderRadiusValue(const TNZelvoExtensions::TNThemeBorderRadiusValue& value,
        TNZelvoExtensions::EditPhase phase = TNZelvoExtensions::EditPhase::committed);

protected:
    using ThemeBorderContextModel::ThemeBorderContextModel;
    template <class T, class... Args>
    friend std::shared_ptr<T> makeModel(Args&&... args);
    void setUp() override;
};

}
