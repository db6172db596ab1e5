#pragma once

#include "TNZelvoInspector/view/ItemView.h"

#include <QPointer>

#include <vector>

namespace TNZelvoInspector {

class RowEnvironment;
class ListChildVC;
class ButtonsContextModel;
class InputsContextModel;
class NumbersContextModel;
class ColorsContextModel;

/// A list row: the label beside a row of children, one per sub-model, taken from the owner's pools. The row shows
/// exactly the children of its last configuration; children of an earlier one are unbound and given back.
class ListVC : public InspectorItemVC {
public:
    explicit ListVC(int spacing, QWidget* parent = nullptr);
    ~ListVC() override;

    QWidget* stackView() const { return stack_; }
    /// The children shown, in order.
    std::vector<ListChildVC*> children() const;
    /// Shows `children` in order in the stack, replacing what it showed.
    void setViews(const std::vector<ListChildVC*>& children);

    std::shared_ptr<ItemContextModel> model;

private:
    void detach(ListChildVC* child);

    QWidget* stack_;
    std::vector<QPointer<ListChildVC>> children_;
};

/// Buttons (radio and button styles), checkboxes, switches.
class ButtonsVC final : public ListVC {
public:
    explicit ButtonsVC(QWidget* parent = nullptr);
};
class CheckboxesVC final : public ListVC {
public:
    explicit CheckboxesVC(QWidget* parent = nullptr);
};
class SwitchesVC final : public ListVC {
public:
    explicit SwitchesVC(QWidget* parent = nullptr);
};
class InputsVC final : public ListVC {
public:
    explicit InputsVC(QWidget* parent = nullptr);
};
/// Its label is centred on the first number field.
class NumbersVC final : public ListVC {
public:
    explicit NumbersVC(QWidget* parent = nullptr);
};
class ColorsVC final : public ListVC {
public:
    explicit ColorsVC(QWidget* parent = nullptr);
};

// The configurations of the list rows: children for every sub-model from the environment's pools, the label and
// row view bound to the first sub-model's handlers (as each kind allows), the paddings.
void configure(ButtonsVC& row, const std::shared_ptr<ButtonsContextModel>& model, RowEnvironment& environment);
void configure(CheckboxesVC& row, const std::shared_ptr<ButtonsContextModel>& model, RowEnvironment& environment);
void configure(SwitchesVC& row, const std::shared_ptr<ButtonsContextModel>& model, RowEnvironment& environment);
void configure(InputsVC& row, const std::shared_ptr<InputsContextModel>& model, RowEnvironment& environment);
void configure(NumbersVC& row, const std::shared_ptr<NumbersContextModel>& model, RowEnvironment& environment);
void configure(ColorsVC& row, const std::shared_ptr<ColorsContextModel>& model, RowEnvironment& environment);

}
