#pragma once

#include "TNZelvoInspector/SubItemPool.h"
#include "TNZelvoInspector/view/InspectorLabel.h"

#include <QPointer>
#include <QSizeF>
#include <QWidget>

#include <functional>
#include <map>
#include <string>
#include <string_view>

class QUndoStack;

namespace TNZelvoInspector {

/// What the configure function of a row gets from the row's owner (the inspector, or a test fixture): the owner's
/// pools of sub-item widgets, the host's undo stack and picture provider, and the text measurer of information
/// rows. The pools, and the widgets they hold, die with the environment.
class RowEnvironment {
public:
    using WidgetPool = SubItemPool<QPointer<QWidget>>;

    RowEnvironment() = default;
    RowEnvironment(const RowEnvironment&) = delete;
    RowEnvironment& operator=(const RowEnvironment&) = delete;

    /// The pool of one child class, made on first use with `make`; unused children are deleted.
    WidgetPool& pool(std::string_view childClass, std::function<QWidget*()> make)
    {
        auto found = pools_.find(childClass);
        if (found == pools_.end()) {
            found = pools_
                        .emplace(std::string(childClass),
                            WidgetPool([make = std::move(make)] { return QPointer<QWidget>(make()); },
                                [](QPointer<QWidget>& child) { delete child.data(); }))
                        .first;
        }
        return found->second;
    }
    /// Before a build: every pool's children in use become its free ones.
    void recycleAll()
    {
        for (auto& [name, pool] : pools_)
            pool.recycle();
    }

    QUndoStack* undoStack = nullptr;
    IconProvider iconProvider;
    std::function<QSizeF(const QString& text, double width)> textMeasurer;

private:
    std::map<std::string, WidgetPool, std::less<>> pools_;
};

}
