#pragma once

#include "TNZelvoInspector/ItemContextModel.h"

#include <TNZelvoExtensions/TNInspectorProtocols.h>

#include <cstdint>

namespace TNZelvoInspector {

/// The row of a multi-line text property: the string at the handler's prefix in a text view `size` rows high.
class MultiContextModel : public ItemContextModel {
public:
    std::string itemIdentifier() const override { return "MultiVC"; }
    /// size x rowHeight.
    double height(double forWidth) const override;

    std::string title() const;
    std::int64_t size() const;
    /// Points per row.
    std::int64_t rowHeight = 14;

    std::string value() const;
    void setValue(std::string value, TNZelvoExtensions::EditPhase phase);
    /// The shown value may have changed.
    Platform::PassthroughSubject<void> valueDidChange;

protected:
    using ItemContextModel::ItemContextModel;
    template <class T, class... Args>
    friend std::shared_ptr<T> makeModel(Args&&... args);
    void setUp() override;

private:
    std::string propertyName_;
    std::int64_t size_ = 0;
};

}
