#pragma once

// Declarations of the Platform types, for headers that only name them.

namespace Platform {

class AnyCancellable;
class Cancellable;
struct Completion;
template<class T> class AnyPublisher;
template<class T> class PassthroughSubject;
template<class T> class CurrentValueSubject;
template<class T> class Published;
class ObservableObject;

}
