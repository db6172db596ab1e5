// The evaluator's borrowed path read on the context.

#include "TNZelvoIL/Context.h"

#include "context/ValueWalk.h"

#include <cstdint>

namespace TNZelvoIL {

namespace {

// The entries this thread's recent reads found: which entry of which context's own values a name found,
// while the context keeps the generation it had then. Every write of a context's own values gives it a
// new generation, unique in the process, so an entry met with its generation unchanged has not been
// erased. Slots are picked by where the name's text lies (a template's names stay put), and a hit is
// checked against the entry's key, so a slot only ever saves the tree's search.
struct FoundEntry {
    const Context* context;
    std::uint64_t generation;
    const char* name;
    const std::pair<const std::string, ContextValue>* entry;
};
constexpr std::size_t foundEntryCount = 16;
// Initial-exec: the library is loaded with the program, so a read costs no lookup call.
[[gnu::tls_model("initial-exec")]] thread_local FoundEntry foundEntries[foundEntryCount] {};

FoundEntry& foundEntrySlot(const char* name)
{
    // Fibonacci hashing of the address: its high bits pick the slot.
    static_assert(foundEntryCount == 16);
    return foundEntries[(reinterpret_cast<std::uintptr_t>(name) * 0x9E3779B97F4A7C15u) >> 60];
}

}

void Context::visitValueForPath(std::string_view path, Platform::FunctionRef<void(const ContextValue*)> visit) const
{
    std::size_t start = path.find_first_not_of('.');
    if (start == std::string_view::npos) {
        visit(nullptr);
        return;
    }
    std::size_t end = path.find('.', start);
    std::string_view name = path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    std::string_view subPath = end == std::string_view::npos ? std::string_view() : path.substr(end + 1);

    std::shared_ptr<Context> parent;
    bool local = false;
    accessQueue_.read([&] {
        FoundEntry& slot = foundEntrySlot(name.data());
        const std::uint64_t generation = valuesGeneration_.load(std::memory_order_acquire);
        if (slot.context == this && slot.generation == generation && slot.name == name.data() && sameText(slot.entry->first, name)) {
            visit(walkStoredPath(slot.entry->second, subPath));
            local = true;
            return;
        }
        std::string key(name);
        auto found = values_.find(key);
        local = found != values_.end() || globalPropertyOverrides_.contains(key);
        if (!local) {
            parent = parentContext_.lock();
            return;
        }
        if (found != values_.end())
            slot = { this, generation, name.data(), &*found };
        // Overridden without a value: absent, and the parent is not asked.
        visit(found == values_.end() ? nullptr : walkStoredPath(found->second, subPath));
    });
    if (local)
        return;
    if (parent)
        parent->visitValueForPath(path, visit);
    else
        visit(nullptr);
}

}
