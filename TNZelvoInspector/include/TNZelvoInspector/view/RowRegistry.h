#pragma once

#include "TNZelvoInspector/DataSourceModel.h"

#include <QWidget>

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace TNZelvoInspector {

class InspectorRowList;
class RowEnvironment;

/// How rows of one kind are made and bound to a model.
struct RowKind {
    std::function<QWidget*(QWidget* parent)> make;
    /// Binds the row to the model from scratch; a row or model of another kind is left alone.
    std::function<void(QWidget& row, const RowModel& model, RowEnvironment& environment)> configure;
};

/// Row identifier ("ButtonsVC", "MultiVC", ...) to its kind. Filled by explicit registration; main thread only.
class RowRegistry {
public:
    void registerKind(std::string identifier, RowKind kind);
    /// Null when none is registered.
    const RowKind* kind(std::string_view identifier) const;

    /// Runs the configuration of the model's kind, then names the row for the help targets:
    /// "help.inspector." and the first key the property controls (no name without a property or keys).
    void configureItem(QWidget& row, const RowModel& model, RowEnvironment& environment) const;
    /// Gives the list a factory for every registered kind.
    void registerRows(InspectorRowList& list) const;

private:
    std::map<std::string, RowKind, std::less<>> kinds_;
};

/// Registers the rows of every built-in kind.
void registerBuiltinRows(RowRegistry& registry);

}
