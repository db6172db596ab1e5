#pragma once

#include <Platform/URL.h>

#include <optional>
#include <stdexcept>
#include <string>

namespace TNElement {

/// Why a dev (source) pack or one of its elements cannot be converted into its packaged form.
class TNDevError : public std::runtime_error {
public:
    enum class Kind {
        invalidDevPack,
        duplicateSharedTemplateName,
        missingThemeInfo,
        missingThemeData,
        missingThemeTitle,
        missingThemeIcon,
        invalidTemplate, ///< with the template file's URL
        duplicateTemplateName, ///< with the element's folder URL
        missingComponentInfo,
        missingComponentTitle,
        missingComponentGroup,
        missingCollectionProperties,
        missingPropertyName,
        invalidPropertyConfig,
        invalidEnableConfig, ///< with the property name
    };

    explicit TNDevError(Kind kind);
    TNDevError(Kind kind, Platform::URL url);
    TNDevError(Kind kind, std::string propertyName);

    static TNDevError invalidTemplate(Platform::URL url) { return TNDevError(Kind::invalidTemplate, std::move(url)); }

    Kind kind() const { return kind_; }
    const std::optional<Platform::URL>& url() const { return url_; }
    const std::optional<std::string>& propertyName() const { return propertyName_; }

private:
    Kind kind_;
    std::optional<Platform::URL> url_;
    std::optional<std::string> propertyName_;
};

}
