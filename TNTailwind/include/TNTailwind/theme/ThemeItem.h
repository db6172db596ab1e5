#pragma once
// The shape every theme item shares: an observable reference object whose published fields announce a write
// on the item's will-change publisher, store it, and then (unless the item is being decoded) let the item send
// itself on its own change subject. Nothing compares the old and the new value: every write notifies.

#include <Platform/ObservableObject.h>
#include <Platform/Published.h>

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace TNTailwind {

/// Whether a copied item keeps its source's name or gets " Copy" appended.
enum class RetainingName : bool { no, yes };

class ThemeItem : public Platform::ObservableObject {
public:
    /// True only while the item's decoding factory runs; no change subject fires meanwhile.
    bool isDecoding() const { return isDecoding_; }

protected:
    ThemeItem() = default;
    virtual ~ThemeItem() = default;

    template <class>
    friend class ItemField;
    /// Runs after each write of one of the item's published fields, once the value is stored. `field` is the
    /// written field, for kinds that react to one field in particular.
    virtual void fieldDidChange(const void* field) = 0;

    /// Sets the decoding flag for its lifetime.
    class DecodingScope {
    public:
        explicit DecodingScope(ThemeItem& item) : item_(item) { item_.isDecoding_ = true; }
        ~DecodingScope() { item_.isDecoding_ = false; }
        DecodingScope(const DecodingScope&) = delete;
        DecodingScope& operator=(const DecodingScope&) = delete;

    private:
        ThemeItem& item_;
    };

    bool isDecoding_ = false;
};

/// A published field of a theme item: reading gives the stored value; a write (assignment, set or modify)
/// fires the item's will-change publisher, the field's own publisher, stores, and then tells the item.
template <class T>
class ItemField {
public:
    ItemField(ThemeItem& owner, T initial)
        : owner_(owner)
        , field_(owner, std::move(initial))
    {
    }
    ItemField(const ItemField&) = delete;

    T value() const { return field_.value(); }
    operator T() const { return value(); }

    void set(T value)
    {
        field_.set(std::move(value));
        owner_.fieldDidChange(this);
    }
    ItemField& operator=(T value)
    {
        set(std::move(value));
        return *this;
    }
    /// In-place modification: `change` edits a copy, which is then written once.
    template <class F>
    void modify(F&& change)
    {
        T copy = value();
        change(copy);
        set(std::move(copy));
    }

    /// The field's publisher (its `$` form): the current value on subscription, then every value written.
    Platform::AnyPublisher<T> publisher() const { return field_.publisher(); }

private:
    ThemeItem& owner_;
    Platform::Published<T> field_;
};

/// A kind's list of standard names: made once on first use (the kinds keep theirs in function-local statics,
/// so concurrent first use is safe), replaceable as a whole. Readers on any thread see either the old or the
/// new list; hosts replace it on the main thread only.
class StandardNames {
public:
    StandardNames(std::initializer_list<const char*> names);

    std::vector<std::string> names() const { return *names_.load(); }
    void replace(std::vector<std::string> names);
    /// Exact, case-sensitive comparison.
    bool contains(std::string_view name) const;

private:
    std::atomic<std::shared_ptr<const std::vector<std::string>>> names_;
};

/// rem × 16 rounded half away from zero, saturated to the 64-bit range; NaN gives 0.
std::int64_t pixelValue(double remValue);

/// A fresh random identifier as upper-case text (8-4-4-4-12).
std::string newItemId();

}
