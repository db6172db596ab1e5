// Bytes through the keyed unarchiver (secure, with a node class of strong children and a weak parent, and
// open), then the result archived and unarchived again.
//
//     cmake --preset fuzz && cmake --build --preset fuzz --target KeyedUnarchiverFuzz
//     build/fuzz/bin/KeyedUnarchiverFuzz -max_total_time=600 <corpus folder>

#include "Platform/AttributedText.h"
#include "Platform/KeyedUnarchiver.h"

#include <cstddef>
#include <cstdint>

namespace {

// Children are held strongly and the parent weakly, so a node and its parent do not keep each
// other alive through these two fields.
class FuzzNode : public Platform::KeyedCodable {
public:
    Platform::AnyValue::Array children;
    std::weak_ptr<Platform::KeyedCodable> parent;
    std::optional<Platform::AnyValue> name;

    // Input may put a value of any kind under a key. One that is not an array leaves the children
    // empty, and one that is not an object leaves the parent unset, without an error from here.
    void decode(Platform::KeyedDecoder& coder) override
    {
        name = coder.decodeObject("Name");
        if (auto list = coder.decodeObject("Children")) {
            if (const auto* array = list->as<Platform::AnyValue::Array>())
                children = *array;
        }
        if (auto back = coder.decodeWeakObject("Parent")) {
            if (const auto* instance = back->as<std::shared_ptr<Platform::KeyedCodable>>())
                parent = *instance;
        }
    }
    void encode(Platform::KeyedEncoder& coder) const override
    {
        if (name)
            coder.encodeObject("Name", *name);
        coder.encodeObject("Children", children);
        // The lock gives null when no parent was decoded or it has since been destroyed; the key
        // is then left out.
        if (auto p = parent.lock())
            coder.encodeWeakObject("Parent", Platform::AnyValue::object(p));
    }
    // The first name must match the one registered with setClass below, so that an archive written
    // from a FuzzNode decodes to a FuzzNode again.
    std::vector<std::string> archivedClassNames() const override { return { "TestNode", "NSObject" }; }
};

std::optional<Platform::AnyValue> unarchive(const Platform::Data& bytes, bool secure)
{
    static const std::vector<std::string> admitted = [] {
        auto classes = Platform::KeyedUnarchiver::attributedTextClasses();
        classes.insert(classes.end(), { "TestNode", "NSSet" });
        return classes;
    }();
    Platform::KeyedUnarchiver unarchiver(bytes);
    unarchiver.setClass<FuzzNode>("TestNode");
    unarchiver.setRequiresSecureCoding(secure);
    return unarchiver.decodeTopLevelObject("root", admitted);
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Platform::Data bytes(data, data + size);
    // The try sits inside the loop, so an input rejected in secure mode still gets its open pass.
    for (bool secure : { true, false }) {
        try {
            auto value = unarchive(bytes, secure);
            if (!value)
                continue;
            Platform::Data again = Platform::KeyedArchiver::archivedData(*value);
            // The result is dropped: this pass looks for crashes and untyped exceptions, and does
            // not compare the two values. An exception other than the two caught below escapes and
            // ends the run.
            unarchive(again, secure);
        } catch (const Platform::DecodingError&) {
        } catch (const Platform::EncodingError&) {
        }
    }
    return 0;
}
