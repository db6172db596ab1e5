/*
 * Sends queries and mutations through the GraphQL calls to a local StandIn server and checks the
 * decoded values and the messages of the failures. The fixture configures the client and signs in
 * before a test and signs out after it, while some tests sign out or reset the client themselves
 * on the way. Calls expected to fail go through failureOf, which turns the thrown exception into a
 * value whose messages can be compared.
 */
#include "support/Cloud.h"

#include "QZCloudLink/Account.h"
#include "QZCloudLink/GraphQL.h"
#include "client/CloudClient.h"

#include <gtest/gtest.h>

using namespace QZCloudLinkTests;
using QZCloudLink::GraphQLFailure;

namespace {

struct Item {
    std::string id;
    std::string name;

    static Item decode(const Platform::Decoder& decoder)
    {
        auto c = decoder.container();
        return { c.decode<std::string>("id"), c.decode<std::string>("name") };
    }
    friend bool operator==(const Item&, const Item&) = default;
};

// Another std::exception, or none, is recorded with ADD_FAILURE, which does not stop the test; the
// caller then gets a failure without messages and goes on to its own checks.
GraphQLFailure failureOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const GraphQLFailure& failure) {
        return failure;
    } catch (const std::exception& other) {
        ADD_FAILURE() << "not a GraphQLFailure: " << other.what();
        return GraphQLFailure({});
    }
    ADD_FAILURE() << "nothing thrown";
    return GraphQLFailure({});
}

class GraphQL : public ::testing::Test {
protected:
    void SetUp() override
    {
        configureFor(standIn);
        // Custom sign-in takes two steps: the name must be answered with a challenge, and the code
        // then completes it. A failed ASSERT in SetUp makes gtest skip the test body.
        ASSERT_EQ(run(QZCloudLink::signInWithCustomAuth("alice")), QZCloudLink::SignInStep::customChallenge);
        ASSERT_TRUE(run(QZCloudLink::confirmSignIn("1234")).isSignedIn);
    }
    // Also runs after a test that has already signed out or reset the client, so signOut must not
    // throw in those states.
    void TearDown() override { run(QZCloudLink::signOut()); }
    StandIn& standIn = sharedStandIn();
};

}

TEST_F(GraphQL, ValueDecodedAtThePath)
{
    EXPECT_EQ(run(QZCloudLink::query<Item>("query Value { item { id name } }", std::nullopt, "item")), (Item { "7", "seven" }));
    auto sent = standIn.state()["graphql"].back();
    // Compares the whole body, so a "variables" key holding null would fail here too.
    EXPECT_EQ(sent, Platform::parseJSON(R"({"query":"query Value { item { id name } }"})")) << "no variables when absent";

    // Only the inner value is decoded: the levels above it need not fit.
    EXPECT_EQ(run(QZCloudLink::query<Item>("query Nested { a { b { id name } other } }", std::nullopt, "a.b")), (Item { "inner", "deep" }));

    QZCloudLink::GraphQLVariables variables { { "n", 3 }, { "s", "x" } };
    auto echoed = run(QZCloudLink::mutate<Platform::JSON>("mutation Echo($n: Int) { x }", variables, "variables"));
    EXPECT_EQ(echoed, Platform::parseJSON(R"({"n":3,"s":"x"})"));
}

TEST_F(GraphQL, ErrorAnswersGiveTheirMessages)
{
    // The description is the messages joined by line breaks: "A" and "B" give "A\nB", and an empty
    // list gives an empty string.
    struct Row {
        const char* document;
        std::vector<std::string> messages;
        const char* description;
    } rows[] = {
        { "query Partial { item { id name } }", { "A", "B" }, "A\nB" },
        { "query OnlyErrors { item }", { "A", "B" }, "A\nB" },
        { "query EmptyErrors { item }", {}, "" },
        { "query Rejected { x }", { "Field 'x' undefined" }, "Field 'x' undefined" },
    };
    for (const auto& row : rows) {
        std::string document = row.document;
        GraphQLFailure failure = failureOf([&] { run(QZCloudLink::query<Item>(document, std::nullopt, "item")); });
        EXPECT_EQ(failure.messages(), row.messages) << row.document;
        EXPECT_EQ(failure.errorDescription(), row.description) << row.document;
    }
}

TEST_F(GraphQL, OtherFailuresGiveOneMessage)
{
    struct Row {
        const char* document;
        const char* path;
        // Text that the single message must contain; the rest of its wording is left open.
        const char* fragment;
    } rows[] = {
        { "query WrongShape { item { id } }", "item", "id" },
        { "query Value { item }", "item.missing", "item.missing" },
        { "query Broken { x }", "item", "502" },
    };
    for (const auto& row : rows) {
        std::string document = row.document, path = row.path;
        GraphQLFailure failure = failureOf([&] { run(QZCloudLink::query<Item>(document, std::nullopt, path)); });
        // Fatal, because the next line reads messages()[0].
        ASSERT_EQ(failure.messages().size(), 1u) << row.document;
        EXPECT_NE(failure.messages()[0].find(row.fragment), std::string::npos) << failure.messages()[0];
    }

    int refusedPort = 0;
    {
        // Lives only for this block: once it is destroyed, its port number should refuse
        // connections.
        StandIn closed;
        refusedPort = closed.port();
    }
    QZCloudLink::detail::CloudClient::shared().resetForTesting();
    auto config = configFor(standIn);
    config.appSyncEndpoint = "https://127.0.0.1:" + std::to_string(refusedPort) + "/graphql";
    QZCloudLink::detail::CloudClient::shared().configure(config);
    // A RESTError escaping from the call would be reported by failureOf as "not a GraphQLFailure"
    // and leave zero messages.
    EXPECT_EQ(failureOf([] { run(QZCloudLink::query<Item>("query Value { item }")); }).messages().size(), 1u) << "not a RESTError";
}

TEST_F(GraphQL, SignedOutOrUnconfiguredGiveOneMessage)
{
    run(QZCloudLink::signOut());
    EXPECT_EQ(failureOf([] { run(QZCloudLink::query<Item>("query Value { item }")); }).messages().size(), 1u);
    // From here on even the configuration is gone, which must give a different message than a
    // generic one.
    resetClient();
    auto failure = failureOf([] { run(QZCloudLink::mutate<Item>("mutation Value { item }")); });
    ASSERT_EQ(failure.messages().size(), 1u);
    EXPECT_NE(failure.messages()[0].find("not configured"), std::string::npos);
}
