#pragma once

#include "TNElement/ElementLog.h"

#include <Platform/CurrentValueSubject.h>
#include <Platform/Date.h>
#include <Platform/PassthroughSubject.h>
#include <Platform/URL.h>

#include <string>
#include <vector>

namespace TNElement {

/// How the host edits and observes an element under development. Each pair of subjects is touched as
/// one: the date of the change first, then the event.
class TNDevElementProtocol {
public:
    virtual ~TNDevElementProtocol() = default;

    /// The element's folder.
    virtual Platform::URL url() const = 0;
    /// Appends an empty group of this title to "properties.json" (nothing without a schema); the schema
    /// events follow once the file is read back. Throws the encoding and file errors.
    virtual void addGroup(const std::string& name) = 0;
    /// Sets the title in memory only; nothing is sent or written.
    virtual void setTitle(const std::string& title) = 0;

    // Entry points the host calls for purposes of its own, in the order it expects them. An element that
    // has nothing for them answers the two lists empty and does nothing for the four actions.
    virtual std::vector<std::string> hostList1() const = 0;
    virtual void hostAction1() = 0;
    virtual void hostAction2() = 0;
    virtual void hostAction3() = 0;
    virtual void hostAction4() = 0;
    virtual std::vector<std::string> hostList2() const = 0;

    /// Information, icons or banner layers changed.
    virtual const Platform::PassthroughSubject<void>& infoChanged() const = 0;
    virtual const Platform::CurrentValueSubject<Platform::Date>& infoLastChanged() const = 0;
    /// Anything that affects a render changed.
    virtual const Platform::PassthroughSubject<void>& templatesChanged() const = 0;
    virtual const Platform::CurrentValueSubject<Platform::Date>& templatesLastChanged() const = 0;
    /// The property schema or the collections changed.
    virtual const Platform::PassthroughSubject<void>& propertiesChanged() const = 0;
    virtual const Platform::CurrentValueSubject<Platform::Date>& propertiesLastChanged() const = 0;

    /// The element log's groups: the current list, then every new list.
    virtual Platform::AnyPublisher<std::vector<ElementLog::LogGroup>> logGroupsPublisher() const = 0;
    virtual void clearLog() = 0;

    /// Sets the title in memory, then sends one info and one templates event (the dates stay).
    void rename(const std::string& title)
    {
        setTitle(title);
        infoChanged().send();
        templatesChanged().send();
    }
};

}
