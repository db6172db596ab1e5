#pragma once

#include "TNZelvoInspector/view/ItemView.h"

#include <Platform/Cancellable.h>
#include <TNTailwind/Forward.h>
#include <TNZelvoExtensions/Forward.h>

#include <memory>

namespace TNZelvoInspector {

class BorderEditorModel;
class BorderEditorView;
class BorderRadiusModel;
class BorderRadiusView;
class BorderWidthModel;
class BorderWidthView;
class RowEnvironment;
class ThemeBorderContextModel;
class ThemeBorderRadiusContextModel;
class ThemeBorderWidthContextModel;

/// What the border width and border radius rows share: the editor beside the label, its model held for the
/// row's whole life, and the subscriptions of the current binding. Loading a stored value is never written back;
/// every value the editor sends afterwards (consecutive repeats dropped) goes to the item model with its phase.
class ThemeBorderVC : public InspectorItemVC {
public:
    void themeDidChange(const std::shared_ptr<TNTailwind::ZelvoTheme>& theme);
    void enabledDidChange(bool enabled);
    /// Reloads the value at the item model's prefix.
    virtual void valueDidChange() = 0;

    /// Drops every subscription; the editor model keeps its state until the next load.
    void prepareForReuse();
    /// Tokens the binding keeps for the row (theme, value, enabled); dropped by prepareForReuse.
    Platform::AnyCancellable themeChangedSub;
    Platform::AnyCancellable modelBorderChangedSub;
    Platform::AnyCancellable enabledChangedSub;

    BorderEditorView* editorView() const { return view_; }

protected:
    ThemeBorderVC(std::shared_ptr<BorderEditorModel> editor, BorderEditorView* view, QWidget* parent);
    /// The binding's steps in order, around the kind's load of the stored value.
    void bind(const std::shared_ptr<ThemeBorderContextModel>& model, bool widths);
    virtual void loadCurrentValue() = 0;

    std::shared_ptr<BorderEditorModel> editor_;
    BorderEditorView* view_;
    Platform::AnyCancellable editorChangedSub_;
    std::shared_ptr<ThemeBorderContextModel> boundModel_;
};

/// The row of a theme border width property.
class ThemeBorderWidthVC final : public ThemeBorderVC {
public:
    explicit ThemeBorderWidthVC(QWidget* parent = nullptr);
    ~ThemeBorderWidthVC() override;

    std::shared_ptr<ThemeBorderWidthContextModel> model;
    const std::shared_ptr<BorderWidthModel>& borderWidthModel() const { return borderWidthModel_; }
    BorderWidthView* borderWidthView() const;

    /// Binds the row to `model` from scratch: label and handlers, the theme's border width changes (a turn
    /// later on this thread), the stored value, the enabled state and the model's value changes.
    void configure(const std::shared_ptr<ThemeBorderWidthContextModel>& model, RowEnvironment& environment);
    /// Loads a stored value into the editor model without writing it back, then listens to the editor again.
    void updateBorderWidthModel(const TNZelvoExtensions::TNThemeBorderWidthValue& value);
    void valueDidChange() override;

protected:
    void loadCurrentValue() override { valueDidChange(); }

private:
    ThemeBorderWidthVC(std::shared_ptr<BorderWidthModel> editor, QWidget* parent);
    std::shared_ptr<BorderWidthModel> borderWidthModel_;
};

/// The row of a theme border radius property.
class ThemeBorderRadiusVC final : public ThemeBorderVC {
public:
    explicit ThemeBorderRadiusVC(QWidget* parent = nullptr);
    ~ThemeBorderRadiusVC() override;

    std::shared_ptr<ThemeBorderRadiusContextModel> model;
    const std::shared_ptr<BorderRadiusModel>& borderRadiusModel() const { return borderRadiusModel_; }
    BorderRadiusView* borderRadiusView() const;

    /// Binds the row to `model` from scratch, as the border width row does, with the theme's border radius changes.
    void configure(const std::shared_ptr<ThemeBorderRadiusContextModel>& model, RowEnvironment& environment);
    void updateBorderRadiusModel(const TNZelvoExtensions::TNThemeBorderRadiusValue& value);
    void valueDidChange() override;

protected:
    void loadCurrentValue() override { valueDidChange(); }

private:
    ThemeBorderRadiusVC(std::shared_ptr<BorderRadiusModel> editor, QWidget* parent);
    std::shared_ptr<BorderRadiusModel> borderRadiusModel_;
};

}
