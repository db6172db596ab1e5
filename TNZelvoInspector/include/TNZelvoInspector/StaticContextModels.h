#pragma once

#include "TNZelvoInspector/ItemContextModel.h"

#include <functional>
#include <string>

namespace TNZelvoInspector {

/// A heading: the property's title, 14 high.
class HeadingContextModel : public ItemContextModel {
public:
    std::string itemIdentifier() const override { return "HeadingVC"; }
    double height(double) const override { return 14; }
    std::string title() const;

protected:
    using ItemContextModel::ItemContextModel;
    template <class T, class... Args>
    friend std::shared_ptr<T> makeModel(Args&&... args);
};

/// A block of information text (the property's title), as high as the text wrapped at the row's width.
class InformationContextModel : public ItemContextModel {
public:
    /// The height of `text` wrapped at `width` in the information font; installed by the view that shows the
    /// row. Without one the row is 0 high.
    using TextMeasurer = std::function<double(const std::string& text, double width)>;

    std::string itemIdentifier() const override { return "InformationVC"; }
    /// The text measured at width - 120 (never below 0).
    double height(double forWidth) const override;
    std::string value() const;
    TextMeasurer textMeasurer;

    /// Room the label column and the margins take from the row's width.
    static constexpr double reservedWidth = 120;

protected:
    using ItemContextModel::ItemContextModel;
    template <class T, class... Args>
    friend std::shared_ptr<T> makeModel(Args&&... args);
};

/// A divider line, 1 high.
class DividerContextModel : public ItemContextModel {
public:
    std::string itemIdentifier() const override { return "DividerVC"; }
    double height(double) const override { return 1; }

protected:
    using ItemContextModel::ItemContextModel;
    template <class T, class... Args>
    friend std::shared_ptr<T> makeModel(Args&&... args);
};

/// A disclosure whose open state is stored on the selected element instances themselves, not through the page.
class DetailContextModel : public ItemContextModel {
public:
    std::string itemIdentifier() const override { return "DetailVC"; }
    double height(double) const override { return 13; }

    /// False without a context; true when nothing is stored; else the stored value's truth.
    bool value() const;
    /// Sets the value on every node in order, then asks the host, through the asynchronous hook started on the
    /// main executor, to invalidate the nodes; its answer and any error are ignored.
    void setValue(bool value);

protected:
    using ItemContextModel::ItemContextModel;
    template <class T, class... Args>
    friend std::shared_ptr<T> makeModel(Args&&... args);
};

}
