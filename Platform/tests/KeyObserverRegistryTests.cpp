/*
 * Pins down how KeyObserverRegistry delivers change notices. A write wrapped in change() reaches
 * observers of the written key and of the keys derived from it, first as willChange and then as
 * didChange. The other cases cover an observer that cancels itself from inside its callback and a
 * write that throws.
 */
#include "Platform/KeyObserverRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Platform;

namespace {

// Each entry maps a derived key to the keys it depends on, so writing isLoading also touches
// displayName and preview, while writing name also touches displayName alone.
KeyObserverRegistry registryWithDerivedKeys()
{
    return KeyObserverRegistry({ { "displayName", { "isLoading", "name" } }, { "preview", { "isLoading", "wrapper" } } });
}

}

TEST(KeyObserverRegistry, AWriteNotifiesItsKeyAndEveryKeyDerivedFromIt)
{
    auto registry = registryWithDerivedKeys();
    std::vector<std::string> seen;
    auto record = [&](std::string_view key, KeyObserverRegistry::Change change) {
        seen.push_back(std::string(key) + (change == KeyObserverRegistry::Change::willChange ? " will" : " did"));
    };
    auto a = registry.observe("isLoading", record);
    auto b = registry.observe("displayName", record);
    auto c = registry.observe("preview", record);
    auto d = registry.observe("name", record);

    registry.change("isLoading", [] { });
    // The will notices all come before the first did notice, and the written key leads each round.
    EXPECT_EQ(seen, (std::vector<std::string> { "isLoading will", "displayName will", "preview will", "isLoading did", "displayName did", "preview did" }));
    seen.clear();
    registry.change("name", [] { });
    EXPECT_EQ(seen, (std::vector<std::string> { "name will", "displayName will", "name did", "displayName did" }));
    seen.clear();
    registry.change("comments", [] { });
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(registry.keyPathsForValuesAffecting("preview"), (std::set<std::string> { "isLoading", "wrapper" }));
    EXPECT_TRUE(registry.keyPathsForValuesAffecting("name").empty());
}

TEST(KeyObserverRegistry, ACancelledObserverHearsNothingAndMayCancelItselfDuringDelivery)
{
    KeyObserverRegistry registry;
    int calls = 0;
    // Declared before the observer so the callback can capture it by reference; the callback first
    // runs at didChange, when the token has already been assigned.
    AnyCancellable token;
    token = registry.observe("name", [&](std::string_view, KeyObserverRegistry::Change) {
        ++calls;
        token.cancel();
    });
    registry.didChange("name");
    registry.didChange("name");
    EXPECT_EQ(calls, 1);
}

TEST(KeyObserverRegistry, DidChangeIsSentWhenTheWriteThrows)
{
    KeyObserverRegistry registry;
    int did = 0;
    // The comparison adds 1 for a did notice and 0 for a will notice.
    auto token = registry.observe("name", [&](std::string_view, KeyObserverRegistry::Change change) { did += change == KeyObserverRegistry::Change::didChange; });
    EXPECT_THROW(registry.change("name", [] { throw 1; }), int);
    EXPECT_EQ(did, 1);
}
