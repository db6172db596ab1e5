#pragma once

// moc cannot read the engine headers; it needs nothing of them.
#ifndef Q_MOC_RUN
#include "TNZelvoInspector/InspectorModel.h"
#endif

#include "TNZelvoInspector/view/GroupVC.h"
#include "TNZelvoInspector/view/RowEnvironment.h"
#include "TNZelvoInspector/view/RowRegistry.h"

#include <QRect>
#include <QWidget>

#include <memory>
#include <optional>

class QMenu;
class QUndoStack;

namespace TNZelvoInspector {

class InspectorRowList;

/// The property inspector the host embeds beside its canvas: one header per property group and one row per
/// property in a single list. The host sets its fields and calls rebuildInspector() whenever the selection, the
/// element or the context object changes; the fields take effect only then. Draws no background. Main thread
/// only.
class InspectorCollectionVC : public QWidget {
public:
    explicit InspectorCollectionVC(QWidget* parent = nullptr);
    ~InspectorCollectionVC() override;

    // Host fields.
    Hook hook = defaultHook();
    AsyncHook asyncHook = defaultAsyncHook();
    std::shared_ptr<TNZelvoExtensions::TNInspectorPageProtocol> page;
    std::optional<TNZelvoExtensions::TNInspectorNodes> items;
    std::optional<std::vector<std::shared_ptr<const TNElement::TNElementPropertyGroupProtocol>>> groups;
    std::optional<std::map<std::string, std::vector<std::shared_ptr<const TNElement::TNElementPropertyGroupProtocol>>>> collectionGroups;
    std::shared_ptr<TNZelvoIL::Context> context;
    std::shared_ptr<TNZelvoIL::Context> defaultContext;
    /// The host's undo stack, which multi-line text fields undo through; none by default.
    QUndoStack* undoStack = nullptr;
    /// The host's template pictures ("pageLayout-link", ...).
    IconProvider iconProvider;
    /// Symbol pictures of group icons by name.
    GroupVC::SymbolProvider symbolProvider = &GroupVC::systemSymbol;
    /// Shows the headers' "My New Group"; off by default.
    bool developerActions = false;

    /// Builds every row model again from the fields and shows the visible ones.
    void rebuildInspector();

    /// After every rebuild and every change of the shown rows.
    Platform::AnyPublisher<void> helpItemsDidChange() const;
    InspectorRowList* inspectorScrollView() const { return list_; }
    std::vector<InspectorHelpTargetEntry> helpTargetEntries() const { return model_->helpTargetEntries(); }
    /// The row's content in window coordinates, when the row is on screen; expands a collapsed group first.
    std::optional<QRect> rectForHelpTarget(const std::string& propertyNameOrTitle);
    /// Scrolls the least amount that shows the row, then answers its content in window coordinates.
    std::optional<QRect> revealHelpTarget(const std::string& propertyNameOrTitle);

    InspectorModel& model() { return *model_; }
    RowEnvironment& rowEnvironment() { return environment_; }
    /// The menu of the shown row at an index, built from the model's menu data; null for property rows.
    std::unique_ptr<QMenu> contextMenu(std::size_t index);

private:
    void installTextMeasurer(const RowModels& rows);
    std::optional<QRect> locate(const std::string& propertyNameOrTitle, bool reveal);

    std::shared_ptr<InspectorModel> model_;
    RowEnvironment environment_;
    RowRegistry rows_;
    InspectorRowList* list_;
};

}
