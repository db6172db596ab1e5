#pragma once

#include "TNZelvoInspector/view/ItemView.h"

#include <QComboBox>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QSlider;
class QToolButton;

namespace TNZelvoInspector {

class Bindings;
class SegmentedControl;
class RowEnvironment;
class SelectContextModel;
class SegmentedContextModel;
class SliderContextModel;
class LinkContextModel;
class CollectionContextModel;
class HeadingContextModel;
class InformationContextModel;
class DividerContextModel;
class DetailContextModel;

/// The row of a select property: a menu of the entries; an entry titled "-" is a separator. Picking an entry
/// writes its value; a stored value no entry holds leaves the menu's selection as it was.
class SelectVC final : public InspectorItemVC {
public:
    explicit SelectVC(QWidget* parent = nullptr);
    ~SelectVC() override;

    std::shared_ptr<SelectContextModel> model;
    QComboBox* popupButton() const { return popup_; }
    void configure(const std::shared_ptr<SelectContextModel>& model, RowEnvironment& environment);
    void updateSelection();

private:
    QComboBox* popup_;
    /// The value of every menu index; separators hold none.
    std::vector<std::optional<std::string>> values_;
    std::unique_ptr<Bindings> bindings_;
};

/// The row of a segmented property: one segment per entry, showing its title, or the symbol picture it names
/// (the warning picture for an unknown name) when the title is empty. A stored value no entry holds selects
/// the first segment, without writing.
class SegmentedVC final : public InspectorItemVC {
public:
    /// A symbol picture by name; a null image when there is none.
    using SymbolLookup = std::function<QImage(const QString& name)>;

    explicit SegmentedVC(QWidget* parent = nullptr);
    ~SegmentedVC() override;

    std::shared_ptr<SegmentedContextModel> model;
    SegmentedControl* segmentedControl() const { return control_; }
    /// Whether the segment shows the warning picture (its icon names no symbol).
    bool showsWarning(int segment) const;
    void configure(const std::shared_ptr<SegmentedContextModel>& model, RowEnvironment& environment);
    void updateSelection();
    /// The symbol pictures of TNZelvoExtensions by default.
    static SymbolLookup symbols;

private:
    SegmentedControl* control_;
    std::vector<bool> warnings_;
    std::unique_ptr<Bindings> bindings_;
};

/// The row of a slider property: a slider over whole positions (a labelled slider's stop indexes, or a fixed
/// number of steps between a numeric slider's min and max) and the value text (displayValue then units) in a field
/// 32 wide with units, 62 without, wider where the slider's widest text needs it.
/// A drag writes each step as changing and the release as committed; keyboard steps are committed.
class SliderVC final : public InspectorItemVC {
public:
    /// Positions of a numeric slider.
    static constexpr int numericSteps = 1000;

    explicit SliderVC(QWidget* parent = nullptr);
    ~SliderVC() override;

    std::shared_ptr<SliderContextModel> model;
    QSlider* slider() const { return slider_; }
    QLabel* unitsTextField() const { return units_; }
    /// Tick marks shown; 0 for none.
    int tickMarkCount() const { return tickMarks_; }
    bool snapsToTicks() const { return snap_; }
    void configure(const std::shared_ptr<SliderContextModel>& model, RowEnvironment& environment);

    /// The model value of a slider position and back.
    double valueAt(int position) const;
    int positionOf(double value) const;

private:
    void showValue();
    void fitValueField();
    void write(int position, bool committed);
    int snapped(int position) const;

    QSlider* slider_;
    QLabel* units_;
    int unitsBaseWidth_ = 62;
    int tickMarks_ = 0;
    bool snap_ = false;
    bool showing_ = false;
    std::unique_ptr<Bindings> bindings_;
};

/// The row of a link property: the host's description of the link, an edit button opening the host's panel
/// and a remove button; a non-empty subtitle shows above.
class LinkVC final : public InspectorItemVC {
public:
    explicit LinkVC(QWidget* parent = nullptr);
    ~LinkVC() override;

    std::shared_ptr<LinkContextModel> model;
    QLabel* descriptionField() const { return description_; }
    QLabel* subtitleField() const { return subtitle_; }
    QToolButton* editButton() const { return edit_; }
    QToolButton* removeButton() const { return remove_; }
    void configure(const std::shared_ptr<LinkContextModel>& model, RowEnvironment& environment);

private:
    QLabel* subtitle_;
    QLabel* description_;
    QToolButton* edit_;
    QToolButton* remove_;
    std::unique_ptr<Bindings> bindings_;
};

/// The row of a collection property: the label shows the current entry ("Item 2 of 3", "No items"); buttons
/// add, remove, move and step through the entries. Remove, moves and steps are on only while an entry is
/// current and the model is enabled.
class CollectionVC final : public InspectorItemVC {
public:
    explicit CollectionVC(QWidget* parent = nullptr);
    ~CollectionVC() override;

    std::shared_ptr<CollectionContextModel> model;
    bool hasItems() const { return hasItems_; }
    bool enableExtraButtons() const;
    void updateItemCount(std::int64_t index, std::int64_t count);
    QToolButton* addButton() const { return add_; }
    /// Remove, move up, move down, previous, next.
    const std::vector<QToolButton*>& extraButtons() const { return extras_; }
    void configure(const std::shared_ptr<CollectionContextModel>& model, RowEnvironment& environment);

private:
    void setHasItems(bool hasItems);
    void updateExtraButtons();

    QToolButton* add_;
    std::vector<QToolButton*> extras_;
    bool hasItems_ = false;
    std::unique_ptr<Bindings> bindings_;
};

/// Heading and information text, from x 110; information wraps in the 11-point system font.
class HeadingVC final : public InspectorItemVC {
public:
    explicit HeadingVC(QWidget* parent = nullptr);
    ~HeadingVC() override;
    std::shared_ptr<HeadingContextModel> model;
    QLabel* textField() const { return text_; }
    void configure(const std::shared_ptr<HeadingContextModel>& model, RowEnvironment& environment);

private:
    QLabel* text_;
};

class InformationVC final : public InspectorItemVC {
public:
    explicit InformationVC(QWidget* parent = nullptr);
    ~InformationVC() override;
    std::shared_ptr<InformationContextModel> model;
    QLabel* textField() const { return text_; }
    void configure(const std::shared_ptr<InformationContextModel>& model, RowEnvironment& environment);
    /// The height of a text wrapped at a width in the information font, in whole pixels.
    static double measure(const std::string& text, double width);

protected:
    /// The text wraps at the width the model measures the row's height for.
    int contentWidthFor(int rowWidth) const override;

private:
    QLabel* text_;
};

class DividerVC final : public InspectorItemVC {
public:
    explicit DividerVC(QWidget* parent = nullptr);
    std::shared_ptr<DividerContextModel> model;
    void configure(const std::shared_ptr<DividerContextModel>& model, RowEnvironment& environment);

protected:
    void paintEvent(QPaintEvent* event) override;
};

/// A disclosure button showing and switching the detail's open state.
class DetailVC final : public InspectorItemVC {
public:
    explicit DetailVC(QWidget* parent = nullptr);
    ~DetailVC() override;
    std::shared_ptr<DetailContextModel> model;
    QToolButton* disclosureButton() const { return disclosure_; }
    void configure(const std::shared_ptr<DetailContextModel>& model, RowEnvironment& environment);

private:
    void showValue();
    QToolButton* disclosure_;
    std::unique_ptr<Bindings> bindings_;
};

}
