/*
 * Fills inspector rows that show a label beside a horizontal run of child controls, one for each
 * sub-model of a list model. Each configure overload draws children from the environment's pools,
 * binds them to their sub-models and passes them to bindListRow, which places them in the row and
 * then wires paddings, row view and label. The rows recycle children, so a child may have moved to
 * another row since it was placed; its parent widget tells who holds it. New children are bound
 * before the old ones are let go, an order setViews depends on.
 */
#include "TNZelvoInspector/view/ListVCs.h"

#include "TNZelvoInspector/ButtonsContextModel.h"
#include "TNZelvoInspector/ColorsContextModel.h"
#include "TNZelvoInspector/InputsContextModel.h"
#include "TNZelvoInspector/view/InspectorLabel.h"
#include "TNZelvoInspector/view/ListChildVCs.h"
#include "TNZelvoInspector/view/RowEnvironment.h"

#include <QHBoxLayout>
#include <QLineEdit>

#include <algorithm>

namespace TNZelvoInspector {

ListVC::ListVC(int spacing, QWidget* parent)
    : InspectorItemVC(parent)
    , stack_(new QWidget(this))
{
    auto* layout = new QHBoxLayout(stack_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    layout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layoutLabelAndContent(stack_, TrailingInset::on);
}

// This body runs before the base destructors delete the child widgets. A control still parented to
// stack_ would be deleted along with it, so its parent has to be cleared here.
ListVC::~ListVC()
{
    // Children belong to the owner's pools, not to the row.
    for (auto& child : children_)
        detach(child.data());
}

// A remembered child counts only while it is alive and still sits in this row's stack, so the
// result can shrink without a call to setViews once another row takes a child.
std::vector<ListChildVC*> ListVC::children() const
{
    std::vector<ListChildVC*> shown;
    for (const auto& child : children_) {
        if (child && child->parentWidget() == stack_)
            shown.push_back(child.data());
    }
    return shown;
}

// Clearing the parent turns the child into a hidden top-level widget that the destruction of the
// stack no longer reaches. Null is accepted, as a remembered child may be gone.
void ListVC::detach(ListChildVC* child)
{
    // A child another row has taken meanwhile stays where it is.
    if (!child || child->parentWidget() != stack_)
        return;
    child->unbind();
    child->hide();
    child->setParent(nullptr);
}

// Replaces the shown children with the given ones, in their order. The pointers must not be null,
// since they are used unchecked.
void ListVC::setViews(const std::vector<ListChildVC*>& children)
{
    for (auto& child : children_) {
        // Only children absent from the new list are detached. A reused one already carries its
        // new model, and detaching would unbind it again: going from A, B to B, C lets go of A
        // alone.
        if (std::find(children.begin(), children.end(), child.data()) == children.end())
            detach(child.data());
    }
    children_.clear();
    auto* layout = static_cast<QHBoxLayout*>(stack_->layout());
    // takeAt gives up the layout item, not the widget, so this removes old positions and an old
    // trailing stretch while reused children survive.
    while (layout->count() > 0)
        delete layout->takeAt(0);
    for (auto* child : children) {
        if (child->parentWidget() != stack_)
            child->setParent(stack_);
        // Text and number fields share the width; buttons, checkboxes, switches and wells keep their own.
        const bool stretches = dynamic_cast<InputVC*>(child) || dynamic_cast<NumberVC*>(child);
        layout->addWidget(child, stretches ? 1 : 0, stretches ? Qt::AlignTop : Qt::AlignLeft | Qt::AlignTop);
        // Qt hides a widget when its parent changes, and detach hides it too, so a recycled child
        // stays invisible without this call.
        child->show();
        children_.emplace_back(child);
    }
    // The stretch absorbs spare width and keeps fixed-size children packed to the left. Beside two
    // fields with factor 1 it would claim about a third of the row, so field rows go without.
    // Testing the front child is enough because makeChildren builds one type per list.
    if (!children.empty() && !dynamic_cast<InputVC*>(children.front()) && !dynamic_cast<NumberVC*>(children.front()))
        layout->addStretch(1);
    relayout();
}

ButtonsVC::ButtonsVC(QWidget* parent) : ListVC(4, parent) { }
CheckboxesVC::CheckboxesVC(QWidget* parent) : ListVC(4, parent) { }
SwitchesVC::SwitchesVC(QWidget* parent) : ListVC(8, parent) { }
InputsVC::InputsVC(QWidget* parent) : ListVC(4, parent) { }
NumbersVC::NumbersVC(QWidget* parent) : ListVC(4, parent) { }
ColorsVC::ColorsVC(QWidget* parent) : ListVC(4, parent) { }

namespace {

/// Which handlers of the first sub-model the row view and the label take.
struct ListSteps {
    bool rowResponsive;
    bool rowOverride;
    bool labelHandlers;
};

// A null or differently typed widget from the pool falls through to a new Child, so callers need
// no null check.
template <class Child>
Child* dequeue(RowEnvironment& environment, const char* childClass)
{
    auto& pool = environment.pool(childClass, [] { return new Child(); });
    QPointer<QWidget> widget = pool.dequeue();
    if (auto* child = dynamic_cast<Child*>(widget.data()))
        return child;
    return new Child(); // a pooled child deleted behind the pool's back
}

/// The children for every sub-model, bound; `bind` sets the child's model.
template <class Child, class Models, class Bind>
std::vector<ListChildVC*> makeChildren(RowEnvironment& environment, const char* childClass, const Models& models, Bind bind)
{
    // The result has the length and order of the sub-models; no sub-models give an empty vector,
    // which setViews accepts.
    std::vector<ListChildVC*> children;
    children.reserve(models.size());
    for (const auto& model : models) {
        Child* child = dequeue<Child>(environment, childClass);
        bind(*child, model);
        children.push_back(child);
    }
    return children;
}

// Shared last step of the configure functions. Only the first sub-model's handlers reach the row
// view and the label; with no sub-models both stay null.
template <class List>
void bindListRow(ListVC& row, const std::shared_ptr<List>& model, const std::vector<ListChildVC*>& children, ListSteps steps)
{
    row.model = model;
    row.setViews(children);
    row.setPaddings(model->topPadding, model->bottomPadding);

    const auto subModels = model->subModels();
    std::shared_ptr<ResponsivePropertyHandler> responsive;
    std::shared_ptr<GlobalOverrideHandler> override;
    if (!subModels.empty()) {
        responsive = subModels.front()->responsiveHandler;
        override = subModels.front()->overrideHandler;
    }
    row.bindRowView(steps.rowResponsive ? responsive : nullptr, steps.rowOverride ? override : nullptr);
    row.bindLabel(model->title(), model);
    // A row can be bound repeatedly, so handlers and callbacks from an earlier model are cleared
    // explicitly rather than left in place.
    if (!steps.labelHandlers || subModels.empty()) {
        row.bindLabelHandlers(nullptr, nullptr);
        row.label->labelWasClicked = nullptr;
        row.label->globalOverrideWasClicked = nullptr;
        return;
    }
    row.bindLabelHandlers(responsive, override);
    // The label switches its own handlers (the first sub-model's) before it calls these: each sub-model then
    // toggles exactly once.
    std::weak_ptr<List> weak = model;
    // The weak capture keeps the label from prolonging the model's life; a click after the model
    // is gone does nothing. `already` only tells the toggle which handler to pass over.
    row.label->labelWasClicked = [weak, already = responsive.get()] {
        if (auto self = weak.lock())
            toggleResponsiveOverrides(*self, already);
    };
    row.label->globalOverrideWasClicked = [weak, already = override.get()] {
        if (auto self = weak.lock())
            toggleGlobalOverrides(*self, already);
    };
}

// The model's kind picks the child class, not the row's type: a SwitchesVC given a checkbox model
// shows checkboxes. Each case needs its own makeChildren call because the class is a template
// argument.
void configureButtonList(ListVC& row, const std::shared_ptr<ButtonsContextModel>& model, RowEnvironment& environment)
{
    std::vector<ListChildVC*> children;
    switch (model->kind()) {
    case SubButtonKind::button:
        children = makeChildren<ButtonVC>(environment, "ButtonVC", model->buttonModels(),
            [](ButtonVC& child, const std::shared_ptr<ButtonContextModel>& sub) { child.setModel(sub); });
        break;
    case SubButtonKind::checkbox:
        children = makeChildren<CheckboxVC>(environment, "CheckboxVC", model->buttonModels(),
            [](CheckboxVC& child, const std::shared_ptr<ButtonContextModel>& sub) { child.setModel(sub); });
        break;
    case SubButtonKind::switch_:
        children = makeChildren<SwitchVC>(environment, "SwitchVC", model->buttonModels(),
            [](SwitchVC& child, const std::shared_ptr<ButtonContextModel>& sub) { child.setModel(sub); });
        break;
    }
    bindListRow(row, model, children, { true, true, true });
}

}

void configure(ButtonsVC& row, const std::shared_ptr<ButtonsContextModel>& model, RowEnvironment& environment)
{
    configureButtonList(row, model, environment);
}

void configure(CheckboxesVC& row, const std::shared_ptr<ButtonsContextModel>& model, RowEnvironment& environment)
{
    configureButtonList(row, model, environment);
}

void configure(SwitchesVC& row, const std::shared_ptr<ButtonsContextModel>& model, RowEnvironment& environment)
{
    configureButtonList(row, model, environment);
}

void configure(InputsVC& row, const std::shared_ptr<InputsContextModel>& model, RowEnvironment& environment)
{
    auto children = makeChildren<InputVC>(environment, "InputVC", model->inputModels(),
        [](InputVC& child, const std::shared_ptr<InputContextModel>& sub) { child.setModel(sub); });
    bindListRow(row, model, children, { false, false, true });
}

void configure(NumbersVC& row, const std::shared_ptr<NumbersContextModel>& model, RowEnvironment& environment)
{
    auto children = makeChildren<NumberVC>(environment, "NumberVC", model->numberModels(),
        [](NumberVC& child, const std::shared_ptr<NumberContextModel>& sub) { child.setModel(sub); });
    bindListRow(row, model, children, { true, false, true });
    // The cast holds because makeChildren<NumberVC> put nothing else in the list. An empty list
    // has no field to centre on and passes null.
    row.centreLabelOn(children.empty() ? nullptr : static_cast<NumberVC*>(children.front())->number());
}

void configure(ColorsVC& row, const std::shared_ptr<ColorsContextModel>& model, RowEnvironment& environment)
{
    auto children = makeChildren<ColorVC>(environment, "ColorVC", model->colorModels(),
        [](ColorVC& child, const std::shared_ptr<ColorContextModel>& sub) { child.setModel(sub); });
    // With every step off, the label and row view get null handlers even if the sub-models carry
    // some.
    bindListRow(row, model, children, { false, false, false });
}

}
