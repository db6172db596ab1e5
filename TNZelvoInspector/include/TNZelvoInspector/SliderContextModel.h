#pragma once

#include "TNZelvoInspector/KindContextModel.h"

#include <TNZelvoExtensions/TNInspectorProtocols.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace TNZelvoInspector {

/// The row of a slider property. Numeric: a number between min and max. Labelled (the payload lists stops):
/// the positions are the stop indexes, the text is the stop's title and the stored value its value string.
/// Every announcement of the value (valueDidChange) also announces displayValue.
class SliderContextModel : public KindContextModel {
public:
    std::string itemIdentifier() const override { return "SliderVC"; }
    double height(double) const override { return 16; }

    float min() const;
    float max() const;
    bool round() const;
    bool snap() const;
    float ticks() const;
    std::string units() const;
    /// The stops' titles and values; none for a numeric slider.
    std::optional<std::vector<std::string>> titles() const;
    std::optional<std::vector<std::string>> values() const;

    /// Labelled: the index of the first stop holding the stored string (0 when none does). Numeric: the stored
    /// number, which may be any float, NaN included.
    float value() const;
    /// Labelled: the stop at the index (fraction dropped) when there is one, else nothing. Numeric: the number.
    void setValue(float value, TNZelvoExtensions::EditPhase phase = TNZelvoExtensions::EditPhase::committed);
    /// The stop's title; else the nearest whole number when rounding, two decimals when not; "" for a number
    /// that is not finite.
    std::string displayValue() const;
    /// The text `displayValue` gives when `value` is stored (the view sizes its value field for the widest).
    std::string displayText(float value) const;

protected:
    using KindContextModel::KindContextModel;
    template <class T, class... Args>
    friend std::shared_ptr<T> makeModel(Args&&... args);
    void setUp() override;
};

/// The tick marks a slider shows for `ticks`: its whole part when above 0, at most `cap`; none for a count that
/// is not finite.
std::int64_t sliderTickMarkCount(float ticks, std::int64_t cap);

}
