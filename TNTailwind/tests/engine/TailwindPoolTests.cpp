/*
 * Checks how contexts are lent out, waited for, given back and replaced, and at the end how the
 * version names and the version file are read. A TailwindPool keeps one ContextPool per version,
 * made when that version is first needed; acquire takes a context from it and checkIn gives it
 * back, counting the request. Once a context reaches its request limit, a new one takes its place,
 * so tests that look at pool sizes first wait for pending replacements. ContextPool is also tested
 * directly, where the slot handed back by release steers the next acquire.
 */
#include "support/EngineFixture.h"

#include <Platform/ThreadPool.h>
#include <Platform/WhenAll.h>
#include <TNTailwind/TailwindResources.h>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <set>

using TNTailwind::TailwindVersion;
using TailwindTests::Outcome;
using TailwindTests::ScriptFolder;

TEST(TailwindPool, TheFirstRequestMakesEveryContextFromOneReadOfTheScript)
{
    ScriptFolder scripts;
    scripts.writeBoth("tn.run = function (request) { request.output = 'first script'; };");
    const int count = 3;
    // Above the 7 requests made before the script changes, so no context recycles early however the
    // concurrent calls are spread over the contexts.
    const int recycleAfter = 8;
    // Seven is 1 request here plus 2 rounds of 3 calls below. Even if one context served them all,
    // it would stay under 8.
    auto pool = TailwindTests::makePool(scripts, count, std::chrono::seconds(20), recycleAfter);
    EXPECT_EQ(TailwindTests::run(*pool, "").output(), "first script");
    auto* v3 = pool->existingPool(TailwindVersion::v3);
    ASSERT_TRUE(v3);
    // One request was made, yet three contexts are there: the pool is filled in one go and not as
    // callers arrive.
    EXPECT_EQ(v3->availableItems().size(), count);
    EXPECT_FALSE(pool->existingPool(TailwindVersion::v4));

    // Changed afterwards: every pooled context keeps the text read once.
    scripts.writeBoth("tn.run = function (request) { request.output = 'second script'; };");
    for (int round = 0; round < 2; ++round) {
        std::vector<Platform::Task<Outcome>> calls;
        for (int index = 0; index < count; ++index)
            calls.push_back(TailwindTests::call(*pool, ""));
        for (const Outcome& outcome : Platform::syncWait(Platform::whenAll(std::move(calls))))
            EXPECT_EQ(outcome.output(), "first script");
    }

    // The v4 pool is a second, separate one, made from the file as it is now.
    EXPECT_EQ(TailwindTests::run(*pool, "", TailwindVersion::v4).output(), "second script");
    ASSERT_TRUE(pool->existingPool(TailwindVersion::v4));
    // Guards against one pool serving both versions, which would hand version 4 callers a context
    // loaded with the version 3 script.
    EXPECT_NE(pool->existingPool(TailwindVersion::v4), v3);
    EXPECT_EQ(pool->existingPool(TailwindVersion::v4)->availableItems().size(), count);

    // A recycled context's replacement reads the script anew: once a context has served its requests,
    // its replacement answers with the changed script.
    int served = 0;
    std::optional<std::string> output;
    // Three contexts can take at most 3 × 7 = 21 requests before one of them reaches its eighth,
    // so the bound of 24 further requests is enough to force a replacement.
    for (; served < recycleAfter * count && output != "second script"; ++served) {
        output = TailwindTests::run(*pool, "").output();
        // Lets the replacement join before the next request. The result is not checked here, since
        // a replacement that stays away shows in the expectation after the loop.
        TailwindTests::eventually([&] { return pool->pendingReplacements() == 0; });
    }
    EXPECT_EQ(output, "second script");
}

TEST(TailwindPool, ACallerWaitingForAContextGetsTheFirstGivenBack)
{
    ScriptFolder scripts;
    scripts.writeBoth(TailwindTests::evaluatingStub);
    const int count = 2;
    auto pool = TailwindTests::makePool(scripts, count);
    // Holding both contexts leaves the pool empty, so the next acquire has to wait.
    std::vector<std::shared_ptr<TNTailwind::TailwindJS>> taken;
    for (int index = 0; index < count; ++index)
        taken.push_back(Platform::syncWait(pool->acquire(TailwindVersion::v3)));
    // Spawned, because waiting for it here would block the thread that has to give a context back.
    auto waiting = Platform::spawn(pool->acquire(TailwindVersion::v3));
    // The check-in must come after the caller has queued up. Otherwise the context would simply be
    // free when the caller arrives, and the hand-over to a waiter would go untested.
    ASSERT_TRUE(TailwindTests::eventually([&] { return pool->existingPool(TailwindVersion::v3)->waitingTaskCount() == 1; }));
    pool->checkIn(taken[1]);
    EXPECT_EQ(waiting.wait(), taken[1]);
    // `taken[1]` is now held on behalf of the waiting caller, so both contexts are given back
    // here, once each.
    pool->checkIn(taken[0]);
    pool->checkIn(taken[1]);
}

TEST(TailwindPool, AThreadTakesAgainTheContextItGaveBackLast)
{
    ScriptFolder scripts;
    scripts.writeBoth(TailwindTests::evaluatingStub);
    auto pool = TailwindTests::makePool(scripts, 3);
    // Pools of one thread each, so that work sent to `own` or `other` runs on the same thread
    // every time.
    Platform::ThreadPool own(1);
    Platform::ThreadPool other(1);
    auto acquireOn = [&](Platform::ThreadPool& thread) { return Platform::syncWait(pool->acquire(TailwindVersion::v3), thread); };
    auto checkInOn = [&](Platform::ThreadPool& thread, std::shared_ptr<TNTailwind::TailwindJS> context) {
        // checkIn is a plain call, so it is wrapped in a small coroutine to run on the chosen
        // thread. The context is passed as a parameter and is thereby kept in the coroutine's own
        // frame.
        Platform::syncWait([](TNTailwind::TailwindPool& pool, std::shared_ptr<TNTailwind::TailwindJS> context) -> Platform::Task<void> {
            pool.checkIn(std::move(context));
            co_return;
        }(*pool, std::move(context)), thread);
    };
    // Three contexts for two threads: the third stays free, so a thread that gets its former
    // context back has not got it for lack of another.
    std::shared_ptr<TNTailwind::TailwindJS> mine = acquireOn(own);
    std::shared_ptr<TNTailwind::TailwindJS> theirs = acquireOn(other);
    checkInOn(own, mine);
    checkInOn(other, theirs);
    // `theirs` came back last, yet each thread takes its own again.
    EXPECT_EQ(acquireOn(own), mine);
    EXPECT_EQ(acquireOn(other), theirs);
    pool->checkIn(theirs);
    pool->checkIn(mine);
}

namespace {

// What the callers below share. Left behind when they outrun the wait (a loaded machine): those still
// running keep using it after the test has returned.
struct SharedByCallers {
    std::unique_ptr<TNTailwind::TailwindPool::ContextPool> pool;
    // The entries are made before the callers start. From then on callers look them up with `at`,
    // which leaves the map unchanged, and change just the atomic counters.
    std::map<const TNTailwind::TailwindJS*, std::atomic<int>> users;
    std::atomic<int> overlaps = 0;
    std::atomic<int> finished = 0;
};

// Takes a context, marks it as in use, and gives it back, `rounds` times over. The slot returned
// by release becomes the preference for the next acquire, so a caller tends towards the slot it
// used last. `shared` is held by reference and must outlive the coroutine.
Platform::Task<void> takeAndGiveBack(SharedByCallers& shared, int rounds, int preferred)
{
    int slot = preferred;
    for (int round = 0; round < rounds; ++round) {
        // Kept in a variable because its slot is needed again after the await, when the context is
        // released.
        auto acquiring = shared.pool->acquire(slot);
        std::shared_ptr<TNTailwind::TailwindJS> context = co_await acquiring;
        // fetch_add returns the count before the addition: 0 for a sole holder, 1 or more if
        // another caller has the same context at that moment.
        if (shared.users.at(context.get()).fetch_add(1) != 0)
            ++shared.overlaps;
        std::this_thread::yield(); // held a moment, so that other callers find none free and wait
        // Has to happen before release. Afterwards another caller may already hold the context and
        // would see a count of 1 that is no real overlap.
        shared.users.at(context.get()).fetch_sub(1);
        slot = shared.pool->release(std::move(context), acquiring.slot());
    }
    ++shared.finished;
}

}

TEST(TailwindPool, EachContextServesOneCallerAtATimeAndEveryWaiterIsServed)
{
    // More callers than contexts, on many threads at once, each taking and giving back in a loop: a context
    // handed to two callers shows as an overlap, a caller never served as callers still waiting when the time
    // is up.
    using ContextPool = TNTailwind::TailwindPool::ContextPool;
    // The contexts are made directly and run no request, since this test is about handing them
    // over.
    std::vector<std::shared_ptr<TNTailwind::TailwindJS>> contexts;
    for (int index = 0; index < 2; ++index)
        contexts.push_back(TNTailwind::TailwindJS::make(TailwindVersion::v3));
    auto shared = std::make_unique<SharedByCallers>();
    shared->pool = std::make_unique<ContextPool>(contexts);
    for (const auto& context : contexts)
        shared->users[context.get()] = 0;
    const int callers = 16;
    std::vector<Platform::TaskHandle<void>> running;
    // The preference runs through -1, 0 and 1: index 0 gives -1, index 1 gives 0, index 2 gives 1,
    // index 3 gives -1 again. With two contexts, -1 names neither slot. Sixteen callers make 32000
    // rounds in total.
    for (int index = 0; index < callers; ++index)
        running.push_back(Platform::spawn(takeAndGiveBack(*shared, 2000, index % 3 - 1)));
    if (!TailwindTests::eventually([&] { return shared->finished == callers; })) {
        // Reports without leaving the test, because ownership must be let go first: callers that
        // are still running refer to the shared state, which is therefore left allocated.
        ADD_FAILURE() << shared->finished << " callers finished, " << shared->pool->waitingTaskCount() << " waiting";
        (void)shared.release();
        return;
    }
    auto& pool = shared->pool;
    EXPECT_EQ(shared->overlaps, 0);
    EXPECT_EQ(pool->availableItems().size(), 2u);

    // Given back beyond its slots, a context is kept aside and still handed out.
    pool->release(TNTailwind::TailwindJS::make(TailwindVersion::v3));
    EXPECT_EQ(pool->availableItems().size(), 3u);
    std::set<TNTailwind::TailwindJS*> taken;
    for (int index = 0; index < 3; ++index)
        taken.insert(Platform::syncWait([](ContextPool& pool) -> Platform::Task<std::shared_ptr<TNTailwind::TailwindJS>> {
            co_return co_await pool.acquire();
        }(*pool)).get());
    // Nothing was released in between, so three different pointers mean that the two slots and the
    // extra context were each handed out once.
    EXPECT_EQ(taken.size(), 3u);
    EXPECT_EQ(pool->availableItems().size(), 0u);
}

TEST(TailwindPool, TheTenThousandthCheckInReplacesTheContext)
{
    ScriptFolder scripts;
    scripts.writeBoth(TailwindTests::evaluatingStub);
    auto pool = TailwindTests::makePool(scripts, 1);
    // Makes the version 3 pool without sending a request through it, so that the counting starts
    // at 0.
    auto* contexts = [&] {
        Platform::syncWait(pool->pool(TailwindVersion::v3));
        return pool->existingPool(TailwindVersion::v3);
    }();
    std::shared_ptr<TNTailwind::TailwindJS> first = contexts->availableItems().at(0);
    // One coroutine does the 9999 rounds, which saves blocking and waking this thread for each. No
    // script is run: taking and giving back is enough to raise the count.
    Platform::syncWait([](TNTailwind::TailwindPool& pool) -> Platform::Task<void> {
        for (int index = 0; index < 9999; ++index)
            pool.checkIn(co_await pool.acquire(TailwindVersion::v3));
    }(*pool));
    ASSERT_EQ(contexts->availableItems().size(), 1u);
    EXPECT_EQ(contexts->availableItems()[0], first) << "the 9999th check-in gives the context back";
    EXPECT_EQ(first->requestCount(), 9999);

    // Made during the last five hundred requests, the replacement joins at the 10000th check-in itself.
    ASSERT_TRUE(TailwindTests::eventually([&] { return pool->preparedReplacements() == 1; }));
    pool->checkIn(Platform::syncWait(pool->acquire(TailwindVersion::v3)));
    EXPECT_EQ(first->requestCount(), 10000);
    ASSERT_EQ(contexts->availableItems().size(), 1u);
    // The prepared context has been used up by the swap, and no further one is on its way.
    EXPECT_EQ(pool->pendingReplacements(), 0);
    EXPECT_EQ(pool->preparedReplacements(), 0);
    std::shared_ptr<TNTailwind::TailwindJS> replacement = contexts->availableItems()[0];
    EXPECT_NE(replacement, first);
    EXPECT_EQ(replacement->requestCount(), 0);
    // Other owners may let go of the old context a little later, so the count is polled until the
    // test's own pointer is the last.
    EXPECT_TRUE(TailwindTests::eventually([&] { return first.use_count() == 1; })) << "the old context is dropped";
    EXPECT_EQ(TailwindTests::run(*pool, "request.output = 'fresh'").output(), "fresh");
}

TEST(TailwindPool, AtLeastOneContextWhateverTheCount)
{
    ScriptFolder scripts;
    scripts.writeBoth(TailwindTests::evaluatingStub);
    // With a count of 0 taken literally the request below would wait for a context that does not
    // exist.
    auto pool = TailwindTests::makePool(scripts, 0);
    Outcome outcome = TailwindTests::run(*pool, "request.output = 'served'");
    EXPECT_EQ(outcome.output(), "served") << outcome.failure().value_or("");
    EXPECT_EQ(pool->existingPool(TailwindVersion::v3)->availableItems().size(), 1u);
}

TEST(TailwindPool, ManyCallersOverBothVersions)
{
    ScriptFolder scripts;
    scripts.writeBoth(TailwindTests::evaluatingStub);
    const int count = 2;
    auto pool = TailwindTests::makePool(scripts, count, std::chrono::seconds(20), 7);
    std::vector<Platform::Task<Outcome>> calls;
    // 4 × 2 × 2 = 16 calls, alternating between the versions, so eight callers share two contexts
    // of each. The limit of 7 requests allows replacements to happen while others are waiting.
    for (int index = 0; index < 4 * count * 2; ++index) {
        TailwindVersion version = index % 2 ? TailwindVersion::v4 : TailwindVersion::v3;
        // The script is itself the request's content, so it reports its own length, and the index
        // ties the answer to its caller.
        calls.push_back(TailwindTests::call(*pool, "request.output = request.content.length + ':" + std::to_string(index) + "'", version));
    }
    std::vector<Outcome> outcomes = Platform::syncWait(Platform::whenAll(std::move(calls)));
    for (std::size_t index = 0; index < outcomes.size(); ++index) {
        // For index 5 the script is 46 characters long and the answer must be "46:5". An answer
        // that went to the wrong caller would carry another index.
        std::string script = "request.output = request.content.length + ':" + std::to_string(index) + "'";
        EXPECT_EQ(outcomes[index].output(), std::to_string(script.size()) + ":" + std::to_string(index));
    }
    EXPECT_TRUE(TailwindTests::eventually([&] {
        return pool->pendingReplacements() == 0 && pool->existingPool(TailwindVersion::v3)->availableItems().size() == count
            && pool->existingPool(TailwindVersion::v4)->availableItems().size() == count;
    }));
}

TEST(TailwindVersion, FromRawTexts)
{
    struct Row {
        const char* text;
        std::optional<TailwindVersion> version;
    };
    // The match is exact: upper case, a missing "v" and a trailing space are refused.
    const Row rows[] = { { "v3", TailwindVersion::v3 }, { "v4", TailwindVersion::v4 }, { "V4", std::nullopt }, { "3", std::nullopt }, { "", std::nullopt }, { "v4 ", std::nullopt } };
    for (const Row& row : rows)
        EXPECT_EQ(TNTailwind::tailwindVersion(row.text), row.version) << row.text;
    EXPECT_EQ(TNTailwind::rawValue(TailwindVersion::v4), "v4");
}

TEST(Tailwind, V4VersionFromTheVersionFile)
{
    // The environment variable set next points the resource lookup at this folder. It is unset at
    // the end, so that later tests in the same process find their usual resources.
    ScriptFolder folder;
    ::setenv("ZELVO_RESOURCES_TNTAILWIND", folder.path.c_str(), 1);
    struct Row {
        const char* description;
        std::optional<const char*> file;
        std::optional<std::string> version;
    };
    const Row rows[] = {
        { "missing", std::nullopt, std::nullopt },
        { "not JSON", "{version", std::nullopt },
        { "not an object", R"(["4.1.0"])", std::nullopt },
        { "no version", R"({"name":"tailwindcss"})", std::nullopt },
        { "a version that is no text", R"({"version":4})", std::nullopt },
        { "a version", R"({"version":"4.3.5"})", "4.3.5" },
    };
    for (const Row& row : rows) {
        // Starts each row without a file, so that no row reads what the row before it wrote.
        // Removing a file that is not there is no error. The changing answers also show that the
        // file is read again on each call.
        std::filesystem::remove(folder.path / "tailwind-v4-version.json");
        if (row.file)
            folder.write("tailwind-v4-version.json", *row.file);
        EXPECT_EQ(TNTailwind::Tailwind::v4Version(), row.version) << row.description;
    }
    EXPECT_EQ(TNTailwind::tailwindProcessorV4ScriptURL(), folder.path / "tailwind-processor-v4.js");
    ::unsetenv("ZELVO_RESOURCES_TNTAILWIND");
}
