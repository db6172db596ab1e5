#pragma once

#include <Platform/URL.h>
#include <TNZelvoExtensions/TNGenericNode.h>

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>

namespace TNElement {

/// What is wrong with a dev (source) pack, or why it or one of its elements cannot be converted into its
/// packaged form. `what()` is the text elementErrorDescription gives for the error.
class TNDevError : public std::runtime_error {
public:
    enum class Kind {
        missingItem, ///< with the item folder's URL and the item kind
        invalidTemplate, ///< with the template file's URL
        duplicateTemplateName, ///< with the element's folder URL
        missingPaletteIcon, ///< with the icon's URL
        invalidEnableConfig, ///< with the property name
        noURL,
        invalidDevPack,
        missingComponentInfo,
        missingComponentTitle,
        missingComponentGroup,
        duplicateSharedTemplateName,
        missingThemeData,
        missingThemeIcon,
        missingThemeInfo,
        missingThemeAuthor,
        missingThemeTitle,
        missingThemeBuild,
        missingThemeVersion,
        missingCollectionProperties,
        missingPropertyName,
        invalidPropertyConfig,
    };
    using ItemKind = TNZelvoExtensions::TNGenericItem::Kind;

    /// For the kinds without payload.
    explicit TNDevError(Kind kind);
    /// For invalidTemplate, duplicateTemplateName and missingPaletteIcon.
    TNDevError(Kind kind, Platform::URL url);
    /// For invalidEnableConfig.
    TNDevError(Kind kind, std::string propertyName);

    static TNDevError invalidTemplate(Platform::URL url) { return TNDevError(Kind::invalidTemplate, std::move(url)); }
    static TNDevError missingItem(Platform::URL url, ItemKind itemKind);

    Kind kind() const { return kind_; }
    const std::optional<Platform::URL>& url() const { return url_; }
    const std::optional<std::string>& propertyName() const { return propertyName_; }
    const std::optional<ItemKind>& itemKind() const { return itemKind_; }

private:
    TNDevError(Kind kind, Platform::URL url, ItemKind itemKind);

    Kind kind_;
    std::optional<Platform::URL> url_;
    std::optional<std::string> propertyName_;
    std::optional<ItemKind> itemKind_;
};

/// The user text of any error the element engine meets: dev pack errors, decoding errors of the JSON files
/// a developer writes, compiled templates that cannot be read and template transpiler errors; the
/// exception's own message for anything else. A null error gives "". Never fails.
///
/// A transpiler error gives a fragment of markup (its message parts escaped, the list of expected tokens
/// folded into a details element), meant for TNRenderError::htmlWithPreparedError; every other text is
/// plain.
std::string elementErrorDescription(const std::exception_ptr& error);

}
