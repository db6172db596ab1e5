// Property lists (both forms) and keyed archives on arbitrary bytes: a value or PropertyListError, and a walk
// over every archived object and its members that stays inside the archive.
#include "Platform/KeyedArchive.h"
#include "Platform/PropertyList.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Platform::Data bytes(data, data + size);
    try {
        Platform::PropertyList::read(bytes);
        Platform::KeyedArchive archive = Platform::KeyedArchive::read(bytes);
        for (std::uint64_t uid = 0; uid < 64; ++uid) {
            auto object = archive.object({ uid });
            if (!object)
                break;
            object->className();
            object->isKindOf("NSObject");
            object->string();
            object->data();
            object->array();
            object->dictionary();
            for (const std::string& key : object->memberKeys()) {
                if (auto member = object->member(key))
                    member->real();
            }
        }
        archive.top("root");
    } catch (const Platform::PropertyListError&) {
    }
    return 0;
}
