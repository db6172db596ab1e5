// The evaluator's borrowed path read on the context.

#include "TNZelvoIL/Context.h"

#include "context/ValueWalk.h"

namespace TNZelvoIL {

void Context::visitValueForPath(std::string_view path, Platform::FunctionRef<void(const ContextValue*)> visit) const
{
    std::size_t start = path.find_first_not_of('.');
    if (start == std::string_view::npos) {
        visit(nullptr);
        return;
    }
    std::size_t end = path.find('.', start);
    std::string name(path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    std::string_view subPath = end == std::string_view::npos ? std::string_view() : path.substr(end + 1);

    std::shared_ptr<Context> parent;
    bool local = false;
    accessQueue_.read([&] {
        auto found = values_.find(name);
        local = found != values_.end() || globalPropertyOverrides_.contains(name);
        if (!local) {
            parent = parentContext_.lock();
            return;
        }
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
