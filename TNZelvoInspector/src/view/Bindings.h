#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <vector>

namespace TNZelvoInspector {

/// The connections and observations that tie a widget to its current model; cleared when the widget is bound to
/// another model or left unbound, so it no longer reacts to the earlier one.
class Bindings {
public:
    Bindings() = default;
    Bindings(const Bindings&) = delete;
    Bindings& operator=(const Bindings&) = delete;
    ~Bindings() { clear(); }

    void add(QMetaObject::Connection connection) { connections_.push_back(std::move(connection)); }
    /// An observation object of TNZelvoExtensionsUI::observe; deleted on clear.
    void add(QObject* observation) { observations_.emplace_back(observation); }

    void clear()
    {
        for (auto& connection : connections_)
            QObject::disconnect(connection);
        connections_.clear();
        for (auto& observation : observations_)
            delete observation.data();
        observations_.clear();
    }

private:
    std::vector<QMetaObject::Connection> connections_;
    std::vector<QPointer<QObject>> observations_;
};

}
