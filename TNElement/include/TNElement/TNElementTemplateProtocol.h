#pragma once

#include <TNZelvoIL/Forward.h>

#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace TNElement {

/// What the renderer and the publish operations read of any template: packaged, shared or dev.
/// Implementations are read from any thread.
class TNElementTemplateProtocol {
public:
    virtual ~TNElementTemplateProtocol() = default;

    /// A failure that stops the template from being used; null when there is none.
    virtual std::exception_ptr error() const = 0;
    virtual std::string name() const = 0;
    virtual std::string filename() const = 0;
    virtual std::vector<TNZelvoIL::ContainerMeta> containers() const = 0;
    /// The compiled template, read on first use and kept. Throws what the read throws; nothing is kept
    /// after a failure.
    virtual std::shared_ptr<const TNZelvoIL::TNTemplate> compiledTemplate() const = 0;

    virtual bool isHTML() const = 0;
    virtual bool isPHP() const = 0;
    virtual bool isCSS() const = 0;
    virtual bool isSCSS() const = 0;
    virtual bool isJS() const = 0;
    virtual bool isPage() const = 0;
    virtual bool isEach() const = 0;
    virtual bool isPageStart() const = 0;
    virtual bool isPageEnd() const = 0;
    virtual bool isHeadStart() const = 0;
    virtual bool isHeadEnd() const = 0;
    virtual bool isBodyStart() const = 0;
    virtual bool isBodyEnd() const = 0;
    virtual bool isInclude() const = 0;
};

}
