#pragma once

#include <Platform/Forward.h>
#include <Platform/PassthroughSubject.h>
#include <TNZelvoExtensions/TNThemeColorValue.h>

#include <memory>
#include <optional>

namespace TNTailwind {

/// The theme's page settings: the pages' background colour. Every completed write sends the page on
/// pageChanged; decoding sends nothing.
class Page final : public std::enable_shared_from_this<Page> {
public:
    Page() = default;
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;

    /// "backgroundColor" optional (null reads as absent). Throws Platform::DecodingError.
    static std::shared_ptr<Page> decode(const Platform::Decoder& decoder);
    /// An empty object when no colour is set.
    void encode(Platform::Encoder& encoder) const;

    const std::optional<TNZelvoExtensions::TNThemeColorValue>& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::optional<TNZelvoExtensions::TNThemeColorValue> color);
    /// In-place modification: one send when `change` returns; nothing when it throws.
    template <class F>
    void modifyBackgroundColor(F&& change)
    {
        auto copy = backgroundColor_;
        change(copy);
        setBackgroundColor(std::move(copy));
    }

    Platform::PassthroughSubject<std::shared_ptr<Page>> pageChanged;

private:
    std::optional<TNZelvoExtensions::TNThemeColorValue> backgroundColor_;
};

}
