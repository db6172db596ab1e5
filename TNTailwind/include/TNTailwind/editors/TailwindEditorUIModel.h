#pragma once
// The theme editors' shared selection: the font style, font family, typography, text style and shadow each
// editor has selected, the host's font-resource lookup, and the editable shadow model built for the selected
// shadow. The selections are the theme's own item objects, so editing one edits the theme. Interface thread
// only; no locks.

#include "TNTailwind/editors/FontResourceRules.h"
#include "TNTailwind/editors/ShadowModel.h"
#include "TNTailwind/theme/ThemeItem.h"

#include <Platform/Cancellable.h>

#include <array>
#include <functional>
#include <memory>

namespace TNTailwind {

class FontFamily;
class FontStyle;
class Shadow;
class Typography;

class TailwindEditorUIModel final : public ThemeItem, public std::enable_shared_from_this<TailwindEditorUIModel> {
    struct Key {
        explicit Key() = default;
    };

public:
    /// The text styles of a typography that the typography editor edits, in picker order.
    enum class TypographyStyle { body, h1, h2, h3, h4, h5, h6, code, quote, list };
    static constexpr std::array<TypographyStyle, 10> allTypographyStyles { TypographyStyle::body, TypographyStyle::h1,
        TypographyStyle::h2, TypographyStyle::h3, TypographyStyle::h4, TypographyStyle::h5, TypographyStyle::h6,
        TypographyStyle::code, TypographyStyle::quote, TypographyStyle::list };
    /// What the host reports about a font resource.
    using FontInfo = FontResourceInfo;
    /// Makes the shadow model of a newly selected shadow; the host's gives it the visible colour well and panel.
    using ShadowModelFactory = std::function<std::shared_ptr<ShadowModel>()>;

    /// No selections, text style body, no lookup, no shadow model. Without a factory, shadow models keep a
    /// hidden well of their own.
    static std::shared_ptr<TailwindEditorUIModel> make(ShadowModelFactory makeShadowModel = {});
    TailwindEditorUIModel(Key, ShadowModelFactory makeShadowModel);

    ItemField<std::shared_ptr<FontStyle>> selectedFontStyle { *this, nullptr };
    ItemField<std::shared_ptr<FontFamily>> selectedFontFamily { *this, nullptr };
    ItemField<std::shared_ptr<Typography>> selectedTypography { *this, nullptr };
    ItemField<TypographyStyle> selectedTypographyStyle { *this, TypographyStyle::body };
    /// Set by the host; unset behaves as a lookup that has nothing.
    FontResourceLookup fontInfoForResource;
    /// Every write, also of the same shadow, rebuilds `shadowModel` from it (see the source for the order).
    ItemField<std::shared_ptr<Shadow>> selectedShadow { *this, nullptr };
    /// Follows the current shadow model's edits into the selected shadow.
    Platform::AnyCancellable shadowChangedSub;
    ItemField<std::shared_ptr<ShadowModel>> shadowModel { *this, nullptr };

    /// The host's lookup's answer; nothing while no lookup is set.
    std::optional<FontInfo> fontInfo(const std::string& resourceId) const;

private:
    void fieldDidChange(const void* field) override;
    void rebuildShadowModel();

    ShadowModelFactory makeShadowModel_;
};

}
