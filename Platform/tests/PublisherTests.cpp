/*
 * Pins down the delivery rules of subjects, published fields and the operators built on them.
 * Closures passed to sink record what they receive in vectors, logs or counters, and the tests
 * compare these with the exact expected sequence. A subscription lasts as long as its
 * AnyCancellable, so tokens are kept in named variables or containers even where nothing reads
 * them again. The later tests use several threads to check that cancelling waits for a running
 * delivery and that concurrent first use, sending and subscribing work together.
 */
#include "Platform/CurrentValueSubject.h"
#include "Platform/PassthroughSubject.h"
#include "Platform/PublisherFilters.h"
#include "Platform/Published.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

using namespace Platform;

TEST(PassthroughSubject, DeliversToSubscribersPresentUntilTheirTokenGoes)
{
    PassthroughSubject<int> subject;
    std::vector<int> first, second;
    // Nobody is subscribed yet and this subject does not replay, so 0 appears in neither list.
    subject.send(0);
    auto a = subject.sink([&](int v) { first.push_back(v); });
    {
        auto b = subject.sink([&](int v) { second.push_back(v); });
        subject.send(1);
    }
    subject.send(2);
    a.cancel();
    subject.send(3);
    EXPECT_EQ(first, (std::vector<int> { 1, 2 }));
    EXPECT_EQ(second, (std::vector<int> { 1 }));
}

TEST(AnyCancellable, KeepsSubscriptionsAliveInContainersAndCancelsOnRelease)
{
    // Each container must keep its tokens alive: one in the vector, one in the set and two in the
    // hash set give four calls for one send. Leaving the block destroys the containers, and the
    // next send must add nothing.
    PassthroughSubject<void> subject;
    int calls = 0;
    {
        std::vector<AnyCancellable> tokens;
        std::set<AnyCancellable> ordered;
        std::unordered_set<AnyCancellable> hashed;
        subject.sink([&] { ++calls; }).store(tokens);
        ordered.insert(subject.sink([&] { ++calls; }));
        hashed.insert(subject.sink([&] { ++calls; }));
        hashed.insert(subject.sink([&] { ++calls; }));
        // Two live tokens must count as different elements; if they compared equal, the second
        // insert would be dropped and its subscription cancelled.
        EXPECT_EQ(hashed.size(), 2u);
        subject.send();
        EXPECT_EQ(calls, 4);
    }
    subject.send();
    EXPECT_EQ(calls, 4);

    AnyCancellable moved = subject.sink([&] { ++calls; });
    AnyCancellable target = std::move(moved);
    // The moved-from token is read on purpose: it must be empty, leaving target as the sole
    // holder. The following send therefore adds one call, from 4 to 5.
    EXPECT_FALSE(moved);
    subject.send();
    EXPECT_EQ(calls, 5);
    target = AnyCancellable(); // assigning over a token cancels what it held
    subject.send();
    EXPECT_EQ(calls, 5);
}

TEST(CurrentValueSubject, ReplaysItsValueAndStoresBeforeDelivering)
{
    CurrentValueSubject<std::string> subject("a");
    std::vector<std::string> seen, storedDuringDelivery;
    // The closure runs for "a" inside sink, before token is assigned. It also calls value() in
    // mid-delivery, so that call must be possible from within a subscriber.
    auto token = subject.sink([&](const std::string& v) {
        seen.push_back(v);
        storedDuringDelivery.push_back(subject.value());
    });
    subject.send("b");
    EXPECT_EQ(seen, (std::vector<std::string> { "a", "b" }));
    EXPECT_EQ(storedDuringDelivery, (std::vector<std::string> { "a", "b" }));
    EXPECT_EQ(subject.value(), "b");
}

namespace {

// The fields take *this to reach their owner's objectWillChange. The base class is constructed
// before the members, so it already exists when they are initialised.
struct Item : ObservableObject {
    Published<std::string> title { *this, "New Folder" };
    Published<bool> isLoading { *this, false };
};

}

TEST(Published, AnnouncesToOwnerThenDeliversThenStores)
{
    Item item;
    std::vector<std::string> events;
    // Both closures read the stored title while a write is under way, which exposes the order: the
    // owner announces, subscribers get the new value as argument, and only then does value()
    // change. CurrentValueSubject does the reverse and stores first.
    auto will = item.objectWillChange.sink([&] { events.push_back("will change, title " + item.title.value()); });
    auto titles = item.title.sink([&](const std::string& v) {
        events.push_back("title " + v + ", stored " + item.title.value());
    });
    item.title = "Photos";
    EXPECT_EQ(events, (std::vector<std::string> {
                          "title New Folder, stored New Folder", // replay on subscription
                          "will change, title New Folder",
                          "title Photos, stored New Folder",
                      }));
    EXPECT_EQ(item.title.value(), "Photos");

    // Every write publishes, also an unchanged value; other fields announce on the same owner.
    events.clear();
    item.title = "Photos";
    // The announcement closure prints the title whichever field changed, so this write logs "will
    // change, title Photos" with no title delivery after it.
    item.isLoading = true;
    EXPECT_EQ(events, (std::vector<std::string> {
                          "will change, title Photos", "title Photos, stored Photos", "will change, title Photos" }));
}

TEST(Published, SubscriberJoiningDuringDeliveryStartsFromTheNewValue)
{
    Item item;
    std::vector<std::string> late;
    AnyCancellable lateToken;
    // The replayed "New Folder" does not match, so the second subscription is made in the middle
    // of delivering "x". At that moment the field still stores the old title, yet the newcomer
    // must start from "x" and get it once, neither missed nor doubled.
    auto first = item.title.sink([&](const std::string& v) {
        if (v == "x" && !lateToken)
            lateToken = item.title.sink([&](const std::string& w) { late.push_back(w); });
    });
    item.title = "x";
    item.title = "y";
    EXPECT_EQ(late, (std::vector<std::string> { "x", "y" }));
}

TEST(PassthroughSubject, SubscribersMayChangeTheSubjectDuringDelivery)
{
    struct Row {
        const char* description;
        // Runs inside the first subscriber's closure on the first value; returns what the log should be.
        std::function<void(PassthroughSubject<int>&, std::vector<AnyCancellable>&, std::vector<std::string>&)> during;
        std::vector<std::string> expected;
    };
    // In each row A is tokens[0] and B is tokens[1], and the action runs during A's delivery of 1.
    // In the last row the nested send completes first: A1, then A9 and B9, and only then B1 from
    // the outer send.
    const std::vector<Row> rows = {
        { "cancels itself",
            [](auto&, auto& tokens, auto&) { tokens[0].cancel(); },
            { "A1", "B1", "B2" } },
        { "cancels a later subscriber before it was reached",
            [](auto&, auto& tokens, auto&) { tokens[1].cancel(); },
            { "A1", "A2" } },
        { "subscribes a new one, which waits for the next value",
            [](auto& subject, auto& tokens, auto& log) {
                tokens.push_back(subject.sink([&log](int v) { log.push_back("C" + std::to_string(v)); }));
            },
            { "A1", "B1", "A2", "B2", "C2" } },
        { "sends again, delivered at once to everyone",
            [](auto& subject, auto&, auto&) { subject.send(9); },
            { "A1", "A9", "B9", "B1", "A2", "B2" } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        PassthroughSubject<int> subject;
        std::vector<std::string> log;
        std::vector<AnyCancellable> tokens;
        // Room for all tokens up front, so the push_back made during a delivery does not
        // reallocate the vector and move the tokens.
        tokens.reserve(8);
        bool done = false;
        tokens.push_back(subject.sink([&](int v) {
            log.push_back("A" + std::to_string(v));
            if (!done) {
                // Set before the action runs: the row that sends 9 re-enters this closure, and
                // with the flag still false it would send again without end.
                done = true;
                row.during(subject, tokens, log);
            }
        }));
        tokens.push_back(subject.sink([&](int v) { log.push_back("B" + std::to_string(v)); }));
        subject.send(1);
        subject.send(2);
        EXPECT_EQ(log, row.expected);
    }
}

TEST(Publisher, MapAndFilterChainAndKeepTheirSourceAlive)
{
    std::vector<std::string> seen;
    AnyCancellable token;
    std::optional<Completion> ended;
    // The shared pointer inside the lambda is gone once it returns, so the erased publisher alone
    // must keep the subject alive. The end of the test relies on this.
    AnyPublisher<int> source = [] {
        auto subject = std::make_shared<CurrentValueSubject<int>>(1);
        return subject->eraseToAnyPublisher();
    }();
    CurrentValueSubject<int> subject(1);
    // The publishers made by filter and map are temporaries that end with this statement, so the
    // chain has to live on through the token. The initial 1 is replayed through it at once and
    // becomes "#10"; even numbers stop at the filter.
    token = subject.filter([](int v) { return v % 2 == 1; })
                .map([](int v) { return "#" + std::to_string(v * 10); })
                .sink([&](const std::string& v) { seen.push_back(v); }, [&](const Completion& c) { ended = c; });
    for (int v : { 2, 3, 4, 5 })
        subject.send(v);
    subject.send(Completion::finished());
    // 7 is odd and would arrive as "#70", so its absence shows that completion closed the stream.
    subject.send(7);
    EXPECT_EQ(seen, (std::vector<std::string> { "#10", "#30", "#50" }));
    ASSERT_TRUE(ended);
    EXPECT_FALSE(ended->isFailure());

    // An erased publisher keeps its subject alive after the subject's owner is gone.
    int replayed = 0;
    auto other = source.map([](int v) { return v + 1; }).sink([&](int v) { replayed = v; });
    EXPECT_EQ(replayed, 2);
}

TEST(Publisher, DropFirstAndRemoveDuplicatesKeepTheirCountPerSubscriber)
{
    struct Owner : ObservableObject {
        Published<int> field { *this, 1 };
    } owner;
    std::vector<int> dropped, distinct, both;
    // Subscribing replays the stored 1, and this is the value dropFirst removes; the 1 at the head
    // of the result comes from the first write.
    auto a = dropFirst(owner.field.publisher()).sink([&](int v) { dropped.push_back(v); });
    // Comparison is with the previous value alone. The replayed 1 swallows the first written 1,
    // while the final 1 passes because it follows a 3.
    auto b = removeDuplicates(owner.field.publisher()).sink([&](int v) { distinct.push_back(v); });
    auto c = removeDuplicates(dropFirst(owner.field.publisher())).sink([&](int v) { both.push_back(v); });
    for (int v : { 1, 2, 2, 3, 3, 1 })
        owner.field = v;
    EXPECT_EQ(dropped, (std::vector<int> { 1, 2, 2, 3, 3, 1 }));
    EXPECT_EQ(distinct, (std::vector<int> { 1, 2, 3, 1 }));
    EXPECT_EQ(both, (std::vector<int> { 1, 2, 3, 1 }));

    // A second subscriber of the same erased publisher starts its own count.
    auto skipTwo = dropFirst(owner.field.publisher(), 2);
    std::vector<int> first, second;
    // The replay counts as a value: this subscriber skips the replayed 1 and then 5. The one that
    // joins later skips the replayed 5 and then 6, so it first sees 7. A shared count would
    // already be used up and let 5 through.
    auto d = skipTwo.sink([&](int v) { first.push_back(v); });
    owner.field = 5;
    auto e = skipTwo.sink([&](int v) { second.push_back(v); });
    owner.field = 6;
    owner.field = 7;
    EXPECT_EQ(first, (std::vector<int> { 6, 7 }));
    EXPECT_EQ(second, (std::vector<int> { 7 }));
}

TEST(Publisher, FailureEndsTheStreamAndReachesLateSubscribers)
{
    PassthroughSubject<int> subject;
    std::vector<std::string> log;
    // A null failure means normal completion. Otherwise rethrowing is how the message is got out
    // of the exception pointer.
    auto describe = [&](const Completion& c) {
        try {
            if (c.failure)
                std::rethrow_exception(c.failure);
            log.push_back("finished");
        } catch (const std::exception& e) {
            log.push_back(std::string("failed: ") + e.what());
        }
    };
    auto early = subject.sink([&](int) { log.push_back("value"); }, describe);
    subject.send(Completion::failed(std::make_exception_ptr(std::runtime_error("file moved"))));
    subject.send(1);
    auto late = subject.sink([&](int) { log.push_back("value"); }, describe);
    // The failure is delivered inside sink itself, and as nothing remains to cancel, the returned
    // token is empty.
    EXPECT_FALSE(late);
    EXPECT_EQ(log, (std::vector<std::string> { "failed: file moved", "failed: file moved" }));
}

TEST(PassthroughSubject, CancelFromAnotherThreadWaitsForTheDeliveryInProgress)
{
    PassthroughSubject<int> subject;
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false, release = false, cancelReturned = false, cancelReturnedBeforeDeliveryEnded = false;
    // Holds the delivery open until the test sets release. Waiting gives up the mutex, so the
    // other threads can still reach the flags. On waking it holds the mutex again and notes
    // whether cancel had returned while this closure was still running.
    auto token = subject.sink([&](int) {
        std::unique_lock lock(mutex);
        entered = true;
        changed.notify_all();
        changed.wait(lock, [&] { return release; });
        cancelReturnedBeforeDeliveryEnded = cancelReturned;
    });
    std::thread sender([&] { subject.send(1); });
    {
        std::unique_lock lock(mutex);
        // Cancelling must not start before the closure is inside its wait, or there would be no
        // delivery in progress to wait for.
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return entered; }));
    }
    std::thread canceller([&] {
        // Called without the mutex: the closure needs it to wake up and finish, so holding it here
        // while cancel waits would deadlock.
        token.cancel();
        std::lock_guard lock(mutex);
        cancelReturned = true;
        changed.notify_all();
    });
    {
        // The cancel must still be blocked; give it a moment to (wrongly) return.
        std::unique_lock lock(mutex);
        // The timed wait releases the mutex, so a cancel that returned early could set its flag
        // and be noticed.
        EXPECT_FALSE(changed.wait_for(lock, std::chrono::milliseconds(50), [&] { return cancelReturned; }));
        release = true;
        changed.notify_all();
    }
    sender.join();
    canceller.join();
    EXPECT_FALSE(cancelReturnedBeforeDeliveryEnded);
    EXPECT_TRUE(cancelReturned);
}

TEST(PassthroughSubject, ConcurrentSendSubscribeAndReleaseOfSubscribers)
{
    // Observers own state their closure touches and are destroyed while other threads send:
    // once the token is gone no closure may run, so the sanitizers see no use after free.
    struct Observer {
        // Members are destroyed in reverse order, so token goes first and cancels while the vector
        // still exists. Swapping the two would let a closure write to a destroyed vector. The
        // vector has no lock although three threads send, so the test also relies on deliveries to
        // one subscriber not overlapping.
        std::vector<int> values;
        AnyCancellable token;
    };
    PassthroughSubject<int> subject;
    std::atomic<bool> stop = false;
    std::vector<std::thread> senders;
    for (int t = 0; t < 3; ++t)
        senders.emplace_back([&] {
            for (int i = 0; !stop; ++i)
                subject.send(i);
        });
    std::vector<std::thread> subscribers;
    std::atomic<int> received = 0;
    for (int t = 0; t < 3; ++t)
        subscribers.emplace_back([&] {
            for (int i = 0; i < 300; ++i) {
                auto observer = std::make_unique<Observer>();
                // The raw pointer keeps the closure from owning the observer, so reset() below
                // really destroys it.
                observer->token = subject.sink([&received, o = observer.get()](int v) {
                    o->values.push_back(v);
                    ++received;
                });
                std::this_thread::yield();
                observer.reset();
            }
        });
    // Subscribers are joined first so that the senders stay busy through every subscribe and
    // release; only then are the senders told to stop.
    for (auto& s : subscribers)
        s.join();
    stop = true;
    for (auto& s : senders)
        s.join();
    // How many values arrive depends on timing, so the test asks just for proof that some
    // deliveries happened.
    EXPECT_GT(received.load(), 0);
}

TEST(Subjects, FirstUsedOnManyThreadsAtOnceShareOneState)
{
    // A subject's shared state is made at its first use; threads that reach a fresh subject together must all
    // end up on the same state: every subscriber then receives the next value once, and every reader sees the
    // initial value.
    constexpr int threadCount = 8;
    // A race on first use can happen once per subject, so each round starts with fresh ones.
    for (int round = 0; round < 50; ++round) {
        PassthroughSubject<int> passthrough;
        CurrentValueSubject<int> current(7);
        std::atomic<int> received = 0;
        std::atomic<int> initialSeen = 0;
        std::atomic<int> ready = 0;
        // Sized in advance so that each thread assigns its own element, with no lock and no
        // reallocation.
        std::vector<AnyCancellable> tokens(threadCount);
        std::vector<std::thread> threads;
        for (int index = 0; index < threadCount; ++index)
            threads.emplace_back([&, index] {
                ++ready;
                // Spins until all eight threads have arrived, so that they touch the fresh
                // subjects as close together as possible.
                while (ready < threadCount) { }
                // Half subscribe directly, half through an erased publisher.
                if (index % 2 == 0)
                    tokens[index] = passthrough.sink([&](int) { ++received; });
                else
                    tokens[index] = passthrough.eraseToAnyPublisher().sink([&](int) { ++received; });
                if (current.value() == 7)
                    ++initialSeen;
            });
        for (auto& thread : threads)
            thread.join();
        // Sent after the joins, when all eight subscriptions exist. A subscriber attached to a
        // separate state would miss the value and leave the count below eight.
        passthrough.send(1);
        EXPECT_EQ(received.load(), threadCount);
        EXPECT_EQ(initialSeen.load(), threadCount);
    }
}

TEST(Subjects, ValuesSentBeforeAnySubscriberReachNoOneAndCompletionStays)
{
    PassthroughSubject<int> early;
    early.send(1); // nobody subscribed: dropped
    std::vector<int> values;
    auto token = early.sink([&](int value) { values.push_back(value); });
    early.send(2);
    EXPECT_EQ(values, std::vector<int> { 2 });

    PassthroughSubject<void> finished;
    finished.send(Completion::finished());
    bool completed = false;
    // The completion was sent before anyone subscribed, yet it must be kept and handed over during
    // sink, unlike the value 1 above.
    auto late = finished.sink([] { }, [&](const Completion&) { completed = true; });
    EXPECT_TRUE(completed);

    CurrentValueSubject<std::string> current("first");
    current.send("second");
    std::string seen;
    // Just the latest value is replayed, so "first" does not reach this subscriber.
    auto replay = current.sink([&](const std::string& value) { seen = value; });
    EXPECT_EQ(seen, "second");
}
