#pragma once

#include "TNZelvoInspector/KindContextModel.h"

#include <TNZelvoExtensions/TNInspectorProtocols.h>

#include <string>
#include <vector>

namespace TNZelvoInspector {

struct SelectOption {
    std::string title;
    std::string value;
    friend bool operator==(const SelectOption&, const SelectOption&) = default;
};

/// The row of a select property: a menu of titled values; the string at the handler's prefix.
class SelectContextModel : public KindContextModel {
public:
    std::string itemIdentifier() const override { return "SelectVC"; }
    double height(double) const override { return 22; }

    std::string value() const;
    /// Through the handler's string setter (nothing without a page).
    void setValue(std::string value, TNZelvoExtensions::EditPhase phase = TNZelvoExtensions::EditPhase::committed);
    /// The payload's entries in order, read anew on every call.
    std::vector<SelectOption> items() const;

protected:
    using KindContextModel::KindContextModel;
    template <class T, class... Args>
    friend std::shared_ptr<T> makeModel(Args&&... args);
    void setUp() override;
};

struct SegmentedOption {
    /// A symbol picture's name.
    std::string icon;
    std::string title;
    std::string value;
    friend bool operator==(const SegmentedOption&, const SegmentedOption&) = default;
};

/// The row of a segmented property: one segment per entry; the string at the handler's prefix.
class SegmentedContextModel : public KindContextModel {
public:
    std::string itemIdentifier() const override { return "SegmentedVC"; }
    double height(double) const override { return 22; }

    std::string value() const;
    void setValue(std::string value, TNZelvoExtensions::EditPhase phase = TNZelvoExtensions::EditPhase::committed);
    std::vector<SegmentedOption> items() const;

protected:
    using KindContextModel::KindContextModel;
    template <class T, class... Args>
    friend std::shared_ptr<T> makeModel(Args&&... args);
    void setUp() override;
};

/// The index a selection shows for `value`: the first entry holding it; none when no entry does.
template <class Option>
std::optional<std::size_t> indexOfValue(const std::vector<Option>& options, const std::string& value)
{
    for (std::size_t i = 0; i < options.size(); ++i) {
        if (options[i].value == value)
            return i;
    }
    return std::nullopt;
}

}
