#pragma once

#include "TNZelvoInspector/ItemContextModel.h"
#include "TNZelvoInspector/ModelFactory.h"

#include <TNZelvoExtensions/TNLinkInfo.h>

#include <optional>
#include <string>

namespace TNZelvoInspector {

/// The row of a link property. The inspector never edits a link: it shows the host's description, asks the
/// host's panel for a new link and writes the answer (or no value, to remove it) through the page.
class LinkContextModel : public ItemContextModel, public TakesLinkCallbacks {
public:
    std::string itemIdentifier() const override { return "LinkVC"; }
    /// 30 when the link kind has a subtitle (an empty one too), else 16.
    double height(double) const override;

    std::optional<std::string> dataCollectionId;
    std::optional<std::string> dataCollectionItemId;
    LinkModelCallbacks callbacks;
    Platform::AnyCancellable contextValueChangedSub;
    /// The description may have changed.
    Platform::PassthroughSubject<void> valueDidChange;

    void setLinkCallbacks(LinkModelCallbacks newCallbacks) override { callbacks = std::move(newCallbacks); }

    std::string title() const;
    std::optional<std::string> subtitle() const;
    const std::string& propertyName() const { return propertyName_; }
    /// The host's description of the current link, else "Choose Link…".
    std::string value() const;
    /// None without a context; otherwise the stored link, a no-link value when the key is absent.
    std::optional<TNZelvoExtensions::TNLinkInfo> currentLink() const;
    /// Opens the host's panel on the current link; its answer is written (none: the link is removed). The
    /// model stays alive until the host answers.
    void showLink();
    void removeLink();

    void updateContext(std::shared_ptr<TNZelvoIL::Context> context) override;

protected:
    using ItemContextModel::ItemContextModel;
    template <class T, class... Args>
    friend std::shared_ptr<T> makeModel(Args&&... args);
    void setUp() override;

private:
    void write(const std::optional<TNZelvoExtensions::TNLinkInfo>& link);
    std::string propertyName_;
};

}
