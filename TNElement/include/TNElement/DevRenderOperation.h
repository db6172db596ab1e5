#pragma once

#include "TNElement/RenderOperation.h"
#include "TNElement/Template.h"

#include <TNZelvoIL/TNTemplate.h>

#include <memory>
#include <optional>
#include <vector>

namespace TNElement::Dev {

class Element;
class TemplateFile;

/// The render of a source element for the editing canvas: its template files as last compiled (none is
/// compiled here), its hook script, one log group per render handed to the element's log. A file that did
/// not compile does not stop the render: it is logged and shown in a box after the HTML. One render at a
/// time per operation.
class TNDevRenderOperation final : public TNRenderOperationProtocol {
public:
    TNDevRenderOperation(std::shared_ptr<Element> element, std::shared_ptr<TNZelvoIL::Context> context);

    /// Never throws; every render, failed or not, appends one group to the element's log before it returns.
    TNRenderResult render() override;

    const std::shared_ptr<Element>& element() const { return element_; }
    const std::shared_ptr<TNZelvoIL::Context>& context() const { return context_; }
    const std::shared_ptr<const TNRenderResult::TemplateResults>& result() const { return result_; }
    const std::shared_ptr<const EditorContent>& editorContent() const { return editorContent_; }
    std::exception_ptr error() const { return error_; }

    /// The HTML, PHP, CSS and SCSS files, in order.
    static std::vector<std::shared_ptr<TemplateFile>> renderableTemplateFiles(const std::vector<std::shared_ptr<TemplateFile>>& files);
    static std::vector<std::shared_ptr<TemplateFile>> templateFilesWithScope(Template::FileScope scope, const std::vector<std::shared_ptr<TemplateFile>>& files);
    /// One result per file, in order; a file without a compiled template gives an empty content. Never fails.
    static std::vector<TNRenderTemplateResult> renderTemplateFiles(TNZelvoIL::Context& context, TNZelvoIL::TNTemplate::Includes& includes,
        const std::vector<std::shared_ptr<TemplateFile>>& files);

private:
    std::shared_ptr<Element> element_;
    std::shared_ptr<TNZelvoIL::Context> context_;
    std::shared_ptr<const TNRenderResult::TemplateResults> result_;
    std::shared_ptr<const EditorContent> editorContent_;
    std::exception_ptr error_;
};

}
