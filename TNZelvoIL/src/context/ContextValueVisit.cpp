// The evaluator's borrowed path read on the context.

#include "TNZelvoIL/Context.h"

namespace TNZelvoIL {

namespace {

// ContextValue::valueForPath, borrowed: the value itself instead of a copy of its payload.
const ContextValue* walk(const ContextValue& start, std::string_view subPath)
{
    const ContextValue* value = &start;
    while (true) {
        const ContextValue::Dictionary* entries = value->payload<ContextValue::Dictionary>();
        if (!entries)
            return value;
        std::size_t dot;
        std::string_view component;
        do {
            if (subPath.empty())
                return value;
            dot = subPath.find('.');
            component = subPath.substr(0, dot);
            subPath = dot == std::string_view::npos ? std::string_view() : subPath.substr(dot + 1);
        } while (component.empty());
        bool last = subPath.find_first_not_of('.') == std::string_view::npos;
        // A resource dictionary stands for its image: "image" answers with the whole resource.
        if (last && component == "image") {
            auto flag = entries->find("tn:isResource");
            if (flag != entries->end() && flag->second == ContextValue::bool_(true))
                return value;
        }
        auto entry = entries->find(std::string(component));
        if (entry == entries->end())
            return nullptr;
        value = &entry->second;
    }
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
        visit(found == values_.end() ? nullptr : walk(found->second, subPath));
    });
    if (local)
        return;
    if (parent)
        parent->visitValueForPath(path, visit);
    else
        visit(nullptr);
}

}
