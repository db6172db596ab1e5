/*
 * Lets a header declare members such as `decode(const Decoder&)` without parsing the full JSON
 * library; code that creates, copies or calls into one of these incomplete classes must include
 * its defining header first.
 */
#pragma once

// Declarations of the Platform types, for headers that only name them.

#include "Platform/Data.h"

#include <nlohmann/json_fwd.hpp>

namespace Platform {

class AnyCancellable;
class AnyValue;
class Cancellable;
struct Completion;
template<class T> class AnyPublisher;
template<class T> class PassthroughSubject;
template<class T> class CurrentValueSubject;
template<class T> class Published;
class ObservableObject;
class ReaderWriterQueue;
class DispatchQueue;
class Operation;
class OperationQueue;
// The fixed underlying type makes the enum complete here, so it can be held by value; its
// definition must also use `int`, or the two declarations conflict.
enum class QualityOfService : int;
class Executor;
class ThreadPool;
class SerialExecutor;
class CancellationError;
class Clock;
struct TaskContext;
template<typename T> class Task;
template<typename T> class TaskHandle;

using JSON = nlohmann::ordered_json;

struct CodingKey;
struct Date;
class DecodingError;
class Decoder;
class EncodingError;
class FileWrapper;
class Encoder;
class KeyedDecodingContainer;
class KeyedEncodingContainer;
class UnkeyedDecodingContainer;
class UnkeyedEncodingContainer;
class URL;
class UUID;
// Naming Coding<T> works from here, but calling it needs JSONCoding.h, whose primary template
// forwards to T's own decode and encode.
template<typename T> struct Coding;

class AttributedText;
class Pasteboard;
class MemoryPasteboard;
class PropertyList;
class PropertyListError;
class KeyedArchive;
struct FontDescriptor;
class FontFace;
class RTFReader;
struct URLRequest;
struct URLResponse;
class URLLoader;

}
