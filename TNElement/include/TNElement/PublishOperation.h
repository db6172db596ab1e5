#pragma once

#include <TNZelvoExtensions/AsyncOperation.h>

#include <TNZelvoIL/Forward.h>

#include <exception>
#include <memory>
#include <string>

namespace TNElement {

class TNElementProtocol;
class TNElementPackProtocol;

/// The host's view of a publish operation: after it finished, the nine texts an element or pack adds to a
/// published page. Run it on a queue of the host's choosing (or start() it).
class TNElementPublishOperationProtocol : public TNZelvoExtensions::AsyncOperation {
public:
    const std::string& pageCSS() const { return pageCSS_; }
    /// Compiled CSS, not SCSS source.
    const std::string& pageSCSS() const { return pageSCSS_; }
    const std::string& pageJS() const { return pageJS_; }
    const std::string& pageStart() const { return pageStart_; }
    const std::string& pageEnd() const { return pageEnd_; }
    const std::string& headStart() const { return headStart_; }
    const std::string& headEnd() const { return headEnd_; }
    const std::string& bodyStart() const { return bodyStart_; }
    const std::string& bodyEnd() const { return bodyEnd_; }
    /// Why the run failed (a template that does not compile, an SCSS error); then the texts not yet assigned
    /// stay empty, and one "<class>: RENDER ERROR <error>" line was printed.
    std::exception_ptr error() const { return error_; }

protected:
    void fail(const std::string& className);

    std::string pageCSS_, pageSCSS_, pageJS_, pageStart_, pageEnd_, headStart_, headEnd_, bodyStart_, bodyEnd_;
    std::exception_ptr error_;
};

/// An element's page-level templates (its `pageTemplates()`, packaged or source) rendered for publishing:
/// all nine texts. Templates render in publish mode whatever the context says, on a copy of it (the host's
/// context is not changed), with the element's include templates.
std::shared_ptr<TNElementPublishOperationProtocol> makePublishOperation(std::shared_ptr<const TNElementProtocol> element, std::shared_ptr<TNZelvoIL::Context> context);
/// A pack's shared templates (by file name for a packaged pack) rendered for publishing: the six page, head
/// and body insertions; the style and script texts stay empty.
std::shared_ptr<TNElementPublishOperationProtocol> makePublishOperation(std::shared_ptr<const TNElementPackProtocol> pack, std::shared_ptr<TNZelvoIL::Context> context);

}
