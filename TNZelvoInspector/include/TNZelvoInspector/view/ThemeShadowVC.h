#pragma once

#include "TNZelvoInspector/view/ItemView.h"

#include <Platform/Cancellable.h>
#include <TNTailwind/Forward.h>
#include <TNZelvoExtensions/TNThemeShadowValue.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QComboBox;

namespace TNZelvoInspector {

class RowEnvironment;
class ShadowModel;
class ShadowView;
class ThemeShadowContextModel;
struct ShadowEdit;

/// The row of a theme shadow property: a pop-up of "Custom" and the theme's shadows and, below it while the value
/// has no name, the shadow editor. The editor's model is kept for the row's whole life, across reuse.
class ThemeShadowVC final : public InspectorItemVC {
public:
    static constexpr const char* customShadowIdentifier = "tn:customshadow";
    static constexpr int editorHeight = 114;

    explicit ThemeShadowVC(QWidget* parent = nullptr);
    ~ThemeShadowVC() override;

    std::shared_ptr<ThemeShadowContextModel> model;
    const std::shared_ptr<ShadowModel>& shadowModel() const { return shadowModel_; }
    QComboBox* popupButton() const { return popup_; }
    /// The editor, made on the first binding and remade when the theme it resolves colours against changes.
    ShadowView* shadowView() const { return shadowView_; }
    QWidget* shadowBox() const { return shadowBox_; }
    bool isShadowEditorShown() const { return editorShown_; }
    /// The menu value of each pop-up item, lower-cased; separators are "".
    const std::vector<std::string>& shadowValueIndex() const { return shadowValueIndex_; }
    /// The space below the pop-up: the model's bottom padding, plus the editor's height while it is shown.
    int bottomMargin() const { return int(bottomPadding()); }

    /// Binds the row to `model` from scratch: label and handlers, the theme's shadow changes (a turn later on
    /// this thread), the pop-up, the enabled state, the stored value and the model's value changes.
    void configure(const std::shared_ptr<ThemeShadowContextModel>& model, RowEnvironment& environment);

    void themeDidChange(const std::shared_ptr<TNTailwind::ZelvoTheme>& theme);
    void enabledDidChange(bool enabled);
    void valueDidChange();

    /// Fills the pop-up with "Custom", the theme's custom shadows without a standard name and its base shadows,
    /// then selects the current one.
    void rebuildShadowPopup(const std::shared_ptr<TNTailwind::ZelvoTheme>& theme);
    void selectCurrentShadow();
    /// The user's choice of the pop-up item at `index`: the name changes, the layers stay.
    void selectChanged(int index);
    /// Loads a stored value into the editor without writing it back; ignored while the editor's own write runs.
    void updateShadowModel(const TNZelvoExtensions::TNThemeShadowValue& value);
    void showShadowEditor(const std::optional<std::string>& themeShadowName);

    void prepareForReuse();
    Platform::AnyCancellable themeChangedSub;
    Platform::AnyCancellable modelShadowChangedSub;
    Platform::AnyCancellable enabledChangedSub;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void shadowValueDidChange(const ShadowEdit& edit);
    void useTheme(const std::shared_ptr<TNTailwind::ZelvoTheme>& theme);
    void placeShadowBox();

    std::shared_ptr<ShadowModel> shadowModel_;
    QComboBox* popup_;
    QWidget* shadowBox_;
    ShadowView* shadowView_ = nullptr;
    /// The theme the editor was made with (it keeps it alive).
    const TNTailwind::ZelvoTheme* shadowViewTheme_ = nullptr;
    std::vector<std::string> shadowValueIndex_;
    Platform::AnyCancellable shadowChangedSub_;
    double modelBottomPadding_ = 0;
    bool editorShown_ = false;
    bool isUpdatingModel_ = false;
};

}
