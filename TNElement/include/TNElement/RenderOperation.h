#pragma once

#include "TNElement/EditorContent.h"
#include "TNElement/RenderResult.h"

#include <TNZelvoIL/Forward.h>

#include <exception>
#include <memory>
#include <optional>
#include <vector>

namespace TNElement {

class Element;

/// The host's view of a render of one element instance for the editing canvas.
class TNRenderOperationProtocol {
public:
    virtual ~TNRenderOperationProtocol() = default;
    /// One render, on the calling thread. Never throws: a failure becomes an error box in the editor
    /// content and the result's error.
    virtual TNRenderResult render() = 0;
};

/// The render of a packaged element: templates and includes (cached by the element and its templates, so
/// a warm render decodes nothing), the hook script on the instance's very context, the templates of scope
/// each, and the editor content. One render at a time per operation.
class TNRenderOperation final : public TNRenderOperationProtocol {
public:
    TNRenderOperation(std::shared_ptr<const Element> element, std::shared_ptr<TNZelvoIL::Context> context);
    ~TNRenderOperation() override;

    TNRenderResult render() override;

    const std::shared_ptr<const Element>& element() const { return element_; }
    const std::shared_ptr<TNZelvoIL::Context>& context() const { return context_; }
    /// The template results of the last render; empty after a failed one.
    const std::shared_ptr<const TNRenderResult::TemplateResults>& result() const { return result_; }
    /// The content of the last render, the error box after a failed one.
    const std::shared_ptr<const EditorContent>& editorContent() const { return editorContent_; }
    /// The error of the last render that failed for another reason than its hook script; a successful
    /// render clears it.
    std::exception_ptr error() const { return error_; }

    /// The content shown in place of an element that failed.
    static EditorContent errorContent(std::string_view title, std::string_view text);

private:
    struct Prepared;

    std::shared_ptr<const Element> element_;
    std::shared_ptr<TNZelvoIL::Context> context_;
    std::shared_ptr<const TNRenderResult::TemplateResults> result_;
    std::shared_ptr<const EditorContent> editorContent_;
    std::exception_ptr error_;
    std::unique_ptr<Prepared> prepared_;
};

}
