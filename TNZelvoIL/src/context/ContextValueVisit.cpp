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
    const ContextValueTable::value_type* entry;
};
constexpr std::size_t foundEntryCount = 32;
// Initial-exec: the library is loaded with the program, so a read costs no lookup call.
[[gnu::tls_model("initial-exec")]] thread_local FoundEntry foundEntries[foundEntryCount] {};

// The entry of `values` (the own values of `context`, of generation `generation`) under `name`, or null.
const ContextValueTable::value_type* findOwnEntry(const Context* context, std::uint64_t generation, const ContextValueTable& values,
    std::string_view name)
{
    // Fibonacci hashing of the address: its high bits pick the slot.
    static_assert(foundEntryCount == 32);
    FoundEntry& slot = foundEntries[(reinterpret_cast<std::uintptr_t>(name.data()) * 0x9E3779B97F4A7C15u) >> 59];
    if (slot.context == context && slot.generation == generation && slot.name == name.data() && sameText(slot.entry->first, name))
        return slot.entry;
    auto found = values.find(name);
    if (found == values.end())
        return nullptr;
    slot = { context, generation, name.data(), &*found };
    return &*found;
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
        if (const auto* entry = findOwnEntry(this, valuesGeneration_.load(std::memory_order_acquire), values_, name)) {
            local = true;
            visit(walkStoredPath(entry->second, subPath));
            return;
        }
        // Overridden without a value: absent, and the parent is not asked.
        local = globalPropertyOverrides_.contains(std::string(name));
        if (!local) {
            parent = parentContext_.lock();
            return;
        }
        visit(nullptr);
    });
    if (local)
        return;
    if (parent)
        parent->visitValueForPath(path, visit);
    else
        visit(nullptr);
}

}
