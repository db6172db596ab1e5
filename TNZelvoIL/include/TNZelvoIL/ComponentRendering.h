#pragma once

// Components of a template (text, rich text, Markdown, HTML, image, dropzone, anchor) and the resources
// that properties describe.
//
// In the render modes "preview" and "publish" a component renders its finished content; in every other
// mode ("edit" by default) it renders the editing markup that the canvas turns into editable regions:
//   <TNStyledText containerId="…" elementId="…" defaultText="…" mode="PLAINTEXT|RICHTEXT"></TNStyledText>
//   <TNElementContainer containerId="…" elementId="…" elementData="…"></TNElementContainer>
// Attribute values are escaped (& < > " ' as character references), so that no template or property text
// can end an attribute or inject markup; the canvas decodes them as any HTML attribute.

#include "TNZelvoIL/Component.h"
#include "TNZelvoIL/Forward.h"
#include "TNZelvoIL/TNSegmentValue.h"

#include <Platform/AnyValue.h>

#include <cstdint>
#include <optional>
#include <string>

namespace TNZelvoIL {

/// The text of a component bound to the property `identifier`. Rich-text and Markdown content is the
/// result the caller prepared in the context's slateResults / markdownResults under the identifier
/// followed by the loop suffix. Records anchors, rich-text anchors and dropzones in the feedback. Never
/// fails: a text component without a prepared result or default renders "NO DEFAULT VALUE".
TNSegmentValue renderComponent(const std::string& identifier, const ComponentArgs& arguments, Context& context, TNTemplateFeedback& feedback,
    Component type);

/// The path that the output uses for a resource ("resourceId", "image", "format", "isInternalResource",
/// "path"): the outside path of an outside resource, the image path itself for SVG, GIF and images
/// that need no resizing, else the resized name ("photo@800.jpg") after recording the image and size in
/// the feedback. Nothing when a required entry is missing or not text.
std::optional<std::string> renderResource(const Platform::AnyValue::Dictionary& resource, std::optional<std::int64_t> maxSize,
    TNTemplateFeedback& feedback);

}
