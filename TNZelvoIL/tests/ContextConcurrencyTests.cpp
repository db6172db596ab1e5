#include <TNZelvoIL/Context.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace TNZelvoIL;

// Readers, writers, override togglers and subscribers that read from inside their events, all at once on
// a chain of three contexts. Under ThreadSanitizer this shows the locking is complete; anywhere it shows
// that nothing deadlocks (lock order child before parent, events sent outside the locks).
TEST(ContextConcurrency, ReadsWritesAndOverridesAcrossThreeLevels)
{
    auto top = Context::make(Context::Values { { "shared", ContextValue::integer(0) }, { "colour", ContextValue::color({ 1, 0, 0, 1 }) } });
    auto middle = Context::make();
    auto leaf = Context::make();
    middle->linkToContext(top);
    leaf->linkToContext(middle);

    std::atomic<int> heard = 0;
    auto readInside = leaf->valueChangedPublisher("shared").sink([&](const Context::ValueChange&) {
        leaf->value<std::int64_t>("shared");
        ++heard;
    });
    auto overrideReader = middle->globalPropertyOverrideChanged.sink([&](const Context::OverrideChange& change) {
        middle->hasValueFor(change.key);
        middle->value<std::string>(change.key);
    });

    constexpr int rounds = 400;
    std::vector<std::thread> threads;
    threads.emplace_back([&] {
        for (int i = 0; i < rounds; ++i)
            top->setValue<std::int64_t>("shared", i);
    });
    threads.emplace_back([&] {
        // Not overridden on the leaf: every write lands on the top.
        for (int i = 0; i < rounds; ++i)
            leaf->setValue<std::int64_t>("shared", -i);
    });
    threads.emplace_back([&] {
        for (int i = 0; i < rounds; ++i) {
            middle->toggleOverriddenProperty("shared");
            leaf->overrideProperty("local");
            leaf->setValue<std::string>("local", std::to_string(i));
            leaf->clearOverriddenProperty("local");
        }
    });
    for (int reader = 0; reader < 2; ++reader) {
        threads.emplace_back([&] {
            for (int i = 0; i < rounds; ++i) {
                leaf->value<std::int64_t>("shared");
                leaf->value<Platform::Color>("colour");
                leaf->valueForPath("shared");
                leaf->hasOverriddenProperty("shared");
                Context::Values merged;
                leaf->merge(merged);
                leaf->allKeys(Context::KeyScope::includingParents);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();

    EXPECT_GT(heard.load(), 0);
    EXPECT_EQ(leaf->value<Platform::Color>("colour"), (Platform::Color { 1, 0, 0, 1 }));
    // The toggler ran an even number of times: the middle no longer overrides, so the leaf sees the top.
    EXPECT_FALSE(middle->hasOverriddenProperty("shared"));
    EXPECT_EQ(leaf->value<std::int64_t>("shared"), top->value<std::int64_t>("shared"));
    EXPECT_FALSE(leaf->hasValueFor("local"));
}
