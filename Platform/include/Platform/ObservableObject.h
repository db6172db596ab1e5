#pragma once

#include "Platform/PassthroughSubject.h"

namespace Platform {

using ObjectWillChangePublisher = PassthroughSubject<void>;

/// A reference object that announces each coming change of its state on `objectWillChange`, before the
/// change is made. Its Published fields send this announcement for it.
class ObservableObject {
public:
    ObservableObject() = default;
    ObservableObject(const ObservableObject&) = delete;
    ObservableObject& operator=(const ObservableObject&) = delete;

    ObjectWillChangePublisher objectWillChange;

protected:
    ~ObservableObject() = default;
};

}
