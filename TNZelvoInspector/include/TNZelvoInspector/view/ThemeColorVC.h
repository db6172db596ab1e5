#pragma once

#include "TNZelvoInspector/view/ItemView.h"

#include <TNZelvoExtensions/Brightness.h>
#include <TNZelvoExtensions/TNInspectorProtocols.h>

#include <Platform/Cancellable.h>

#include <QRect>

#include <memory>

namespace TNTailwind {
class ColorStrip;
class InspectorColorModel;
}

namespace TNTailwindUI {
class InspectorColorView;
class ThemeColorChooserVC;
}

namespace TNZelvoInspector {

class Bindings;
class RowEnvironment;
class ThemeColorContextModel;

/// The row of a theme colour property: the theme editors' colour control (strip of shades, thumb, chevron) beside
/// the label, and the theme colour chooser in a pop-up under the chevron. Shades picked in the control and strips
/// chosen in the chooser go to the model, which hands them to the host; the stored value coming back moves the
/// control. A thumb drag is changing edits closed by one committed edit, also when it ends on the shade it began.
class ThemeColorVC final : public InspectorItemVC {
public:
    static constexpr int colorTrailingMargin = 10;

    explicit ThemeColorVC(QWidget* parent = nullptr);
    ~ThemeColorVC() override;

    std::shared_ptr<ThemeColorContextModel> model;

    void configure(const std::shared_ptr<ThemeColorContextModel>& model, RowEnvironment& environment);
    /// Ends the theme subscription of the bound model.
    void prepareForReuse();

    const std::shared_ptr<TNTailwind::InspectorColorModel>& inspectorColorModel() const { return colorModel_; }
    TNTailwindUI::InspectorColorView* colorView() const { return colorView_; }
    TNTailwindUI::ThemeColorChooserVC* chooser() const { return chooser_; }
    /// The pop-up frame holding the chooser.
    QWidget* popover() const { return popover_; }
    /// Where the pop-up opens from, in this row's coordinates: 22 wide at the colour box's end less 32.
    QRect popoverAnchor() const;

    void showColorChooser();
    void closeColorChooser();

private:
    void brightnessDidChange(TNZelvoExtensions::Brightness brightness, TNZelvoExtensions::EditPhase phase);
    void applyColorStrip();
    void modelValueDidChange();
    void colorStripDidChange(const std::shared_ptr<TNTailwind::ColorStrip>& strip);
    bool eventFilter(QObject* watched, QEvent* event) override;

    std::shared_ptr<TNTailwind::InspectorColorModel> colorModel_;
    QWidget* colorBox_;
    TNTailwindUI::InspectorColorView* colorView_;
    QWidget* popover_;
    TNTailwindUI::ThemeColorChooserVC* chooser_;
    std::unique_ptr<Bindings> bindings_;
    Platform::AnyCancellable themeChangedSub_;
    bool updatingValue_ = false;
    bool dragging_ = false;
};

}
