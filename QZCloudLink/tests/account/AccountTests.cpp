#include "support/Cloud.h"

#include "QZCloudLink/Account.h"
#include "QZCloudLink/Hub.h"
#include "auth/AuthSession.h"
#include "auth/Replies.h"
#include "client/Clock.h"
#include "http/HTTPS.h"

#include <TestSupport/Waiting.h>

#include <gtest/gtest.h>

#include <thread>
#include <unordered_set>

using namespace QZCloudLinkTests;
using QZCloudLink::AuthFailure;
using QZCloudLink::SignInStep;

namespace {

// Returns the AuthFailure that the call throws, so that a test can compare it as a value. With
// another exception, or none, it records a non-fatal failure and returns a filler: the test has
// failed by then, even where the caller's own check would accept the filler.
AuthFailure failureOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const AuthFailure& failure) {
        return failure;
    } catch (...) {
        ADD_FAILURE() << "not an AuthFailure";
        return AuthFailure::other("wrong type");
    }
    ADD_FAILURE() << "nothing thrown";
    return AuthFailure::other("none");
}

void signInAs(const std::string& user)
{
    ASSERT_EQ(run(QZCloudLink::signInWithCustomAuth(user)), SignInStep::customChallenge);
    ASSERT_TRUE(run(QZCloudLink::confirmSignIn("1234")).isSignedIn);
}

// Reads the newest recorded call, so ask right after the operation under test: a later pool call,
// even a refresh made on the way, would take its place. At least one call must have been recorded.
Platform::JSON lastUserPoolCall(const StandIn& standIn) { return standIn.state()["userPoolCalls"].back(); }

class Account : public ::testing::Test {
protected:
    void SetUp() override { configureFor(sharedStandIn()); }
    // Also runs after a test that reset the client, which works because signOut does not throw
    // when nothing is configured.
    void TearDown() override { run(QZCloudLink::signOut()); }
    StandIn& standIn = sharedStandIn();
};

}

TEST_F(Account, SignUpSendsOnlyTheEmailAttribute)
{
    run(QZCloudLink::signUp("newcomer", "Passw0rd!", "new@example.com"));
    auto call = lastUserPoolCall(standIn);
    EXPECT_EQ(call["target"], "SignUp");
    // The whole body is compared, so one attribute or field more than these would fail the test.
    EXPECT_EQ(call["body"], Platform::parseJSON(R"({"ClientId":"appclient1","Username":"newcomer","Password":"Passw0rd!",
        "UserAttributes":[{"Name":"email","Value":"new@example.com"}]})"));
}

TEST_F(Account, CustomChallengeSignIn)
{
    // The listener runs on a thread other than the test's, so its results go through a recorder
    // that can be waited on.
    TestSupport::Recorder<std::thread::id> signedInOn;
    auto tokens = QZCloudLink::startHub([&](const QZCloudLink::HubEvent& event) {
        if (std::holds_alternative<QZCloudLink::HubEvents::SignedIn>(event))
            signedInOn.add(std::this_thread::get_id());
    });
    EXPECT_EQ(run(QZCloudLink::signInWithCustomAuth("alice")), SignInStep::customChallenge);
    EXPECT_EQ(lastUserPoolCall(standIn)["body"], Platform::parseJSON(R"({"AuthFlow":"CUSTOM_AUTH","ClientId":"appclient1",
        "AuthParameters":{"USERNAME":"alice"}})")) << "no password, no SRP, no client metadata";
    // An open challenge does not count as signed in; the answer below changes that.
    EXPECT_FALSE(run(QZCloudLink::session()).isSignedIn);
    EXPECT_TRUE(run(QZCloudLink::confirmSignIn("1234")).isSignedIn);
    // Must stop the test on a timeout, since the next line reads the first item.
    ASSERT_TRUE(signedInOn.waitForCount(1));
    EXPECT_NE(signedInOn.items()[0], std::this_thread::get_id());
    QZCloudLink::stopHub(tokens);

    auto session = run(QZCloudLink::session());
    EXPECT_TRUE(session.isSignedIn);
    // Guards the dereference below.
    ASSERT_TRUE(session.idToken && session.accessToken);
    // An ID token and an access token carry different token_use values, so this would show the two
    // being swapped.
    EXPECT_EQ((*QZCloudLink::detail::jwtClaims(*session.idToken))["token_use"], "id");
    EXPECT_EQ(run(QZCloudLink::currentUserId()), "sub-alice-0001");
    EXPECT_EQ(run(QZCloudLink::userAttributes()), (std::map<std::string, std::string> { { "email", "alice@example.com" } }));
}

TEST_F(Account, WrongAnswersAskAgainUntilThePoolGivesUp)
{
    EXPECT_EQ(run(QZCloudLink::signInWithCustomAuth("alice")), SignInStep::customChallenge);
    // A wrong answer is a normal result, not an exception, for the first two tries. The third ends
    // the sign-in and throws.
    EXPECT_FALSE(run(QZCloudLink::confirmSignIn("0000")).isSignedIn);
    EXPECT_FALSE(run(QZCloudLink::confirmSignIn("1111")).isSignedIn);
    AuthFailure third = failureOf([] { run(QZCloudLink::confirmSignIn("2222")); });
    EXPECT_EQ(third.kind(), AuthFailure::Kind::other);
    EXPECT_EQ(third.text(), "Incorrect username or password.");
    // The sign-in is over: an answer now has no challenge to go to.
    EXPECT_EQ(failureOf([] { run(QZCloudLink::confirmSignIn("1234")); }).kind(), AuthFailure::Kind::other);
    EXPECT_FALSE(run(QZCloudLink::session()).isSignedIn);
}

TEST_F(Account, SignInWithoutChallengeIsOther)
{
    // This user is let in without a challenge, so the session is signed in with no confirmSignIn
    // call. The returned step alone does not say so.
    EXPECT_EQ(run(QZCloudLink::signInWithCustomAuth("direct")), SignInStep::other);
    EXPECT_TRUE(run(QZCloudLink::session()).isSignedIn);
    EXPECT_EQ(run(QZCloudLink::currentUserId()), "sub-direct-0003");
}

TEST_F(Account, SignedOutAnswers)
{
    // A default Session equals the signed-out one, and asking for it signed out is no error,
    // unlike the two calls below.
    EXPECT_EQ(run(QZCloudLink::session()), QZCloudLink::Session {});
    EXPECT_EQ(failureOf([] { run(QZCloudLink::currentUserId()); }), AuthFailure::other("There is no user signed in to retrieve current user"));
    EXPECT_EQ(failureOf([] { run(QZCloudLink::userAttributes()); }).kind(), AuthFailure::Kind::other);
}

TEST_F(Account, UserWithoutEmailHasNoAttributes)
{
    signInAs("bob");
    // A missing email gives an empty map rather than a failure, which is kept for the signed-out
    // case.
    EXPECT_EQ(run(QZCloudLink::userAttributes()), (std::map<std::string, std::string> {}));
}

TEST_F(Account, RefusedRefreshExpiresTheSession)
{
    TestSupport::Recorder<QZCloudLink::HubEvent> events;
    auto tokens = QZCloudLink::startHub([&](const QZCloudLink::HubEvent& event) { events.add(event); });
    signInAs("alice");
    auto before = run(QZCloudLink::session());

    // Due for a refresh: the pool grants new tokens.
    QZCloudLink::detail::Clock::setOffset(std::chrono::minutes(59) + std::chrono::seconds(30));
    // With a 3600 s lifetime, a clock 3570 s ahead leaves 30 s, which already counts as due. The
    // longer lifetime is set before session() asks, so that the new tokens are not due again at
    // once.
    standIn.control("set", { { "tokenLifetime", 7200 } });
    // No explicit refresh is needed: session() makes it when it finds the tokens due.
    auto refreshed = run(QZCloudLink::session());
    EXPECT_TRUE(refreshed.isSignedIn);
    EXPECT_NE(refreshed.idToken, before.idToken);
    EXPECT_EQ(lastUserPoolCall(standIn)["body"]["AuthFlow"], "REFRESH_TOKEN_AUTH");

    // Due again, and the pool refuses: signed in, tokens absent, sessionExpired on the hub.
    standIn.control("refuse-refresh", Platform::JSON::array({ "alice" }));
    // Three hours are 10800 s, past the 7200 s lifetime even if it were counted from the earlier
    // shifted time (3570 + 7200 = 10770).
    QZCloudLink::detail::Clock::setOffset(std::chrono::hours(3));
    EXPECT_EQ(run(QZCloudLink::session()), (QZCloudLink::Session { true, std::nullopt, std::nullopt }));
    // Events arrive asynchronously and the sign-in's own event is among them, so wait for this one
    // anywhere in the list.
    EXPECT_TRUE(events.waitFor([](const auto& items) {
        return std::find(items.begin(), items.end(), QZCloudLink::HubEvent { QZCloudLink::HubEvents::SessionExpired {} }) != items.end();
    }));
    // Asking again gives the same answer: an expired session stays signed in without tokens until
    // a sign-out or a new sign-in.
    EXPECT_EQ(run(QZCloudLink::session()), (QZCloudLink::Session { true, std::nullopt, std::nullopt }));
    QZCloudLink::stopHub(tokens);
    standIn.control("set", { { "tokenLifetime", 3600 } });
    standIn.control("refuse-refresh", Platform::JSON::array());
}

TEST_F(Account, SignOutNeverThrowsAndAnnouncesIt)
{
    TestSupport::Recorder<QZCloudLink::HubEvent> events;
    auto tokens = QZCloudLink::startHub([&](const QZCloudLink::HubEvent& event) { events.add(event); });
    signInAs("alice");
    EXPECT_NO_THROW(run(QZCloudLink::signOut()));
    // Checked before the second sign-out, while the revocation is still the newest pool call.
    EXPECT_EQ(lastUserPoolCall(standIn)["target"], "RevokeToken");
    EXPECT_FALSE(run(QZCloudLink::session()).isSignedIn);
    EXPECT_NO_THROW(run(QZCloudLink::signOut())) << "signed out already";
    // A sign-out of an earlier test may still be on its way: count what follows this sign-in.
    auto afterSignIn = [](const std::vector<QZCloudLink::HubEvent>& items) {
        // Counts sign-outs from the first SignedIn on, and gives 0 until one has arrived. For
        // example, SignedOut, SignedIn, SignedOut, SignedOut gives 2: the leading one is left out.
        auto signedIn = std::find(items.begin(), items.end(), QZCloudLink::HubEvent { QZCloudLink::HubEvents::SignedIn {} });
        return signedIn == items.end() ? 0 : std::count(signedIn, items.end(), QZCloudLink::HubEvent { QZCloudLink::HubEvents::SignedOut {} });
    };
    // Two, because the sign-out with nobody signed in is announced as well.
    EXPECT_TRUE(events.waitFor([&](const auto& items) { return afterSignIn(items) == 2; }));
    QZCloudLink::stopHub(tokens);

    resetClient();
    EXPECT_NO_THROW(run(QZCloudLink::signOut())) << "not even configured";
}

TEST_F(Account, RESTCallsCarryTheSignedInUsersLogins)
{
    // Makes a fresh REST call each time and returns the server's view of who made it.
    auto echo = [] { return Platform::parseJSON(run(QZCloudLink::get("/who"))); };
    EXPECT_EQ(echo()["authenticated"], false);
    signInAs("alice");
    EXPECT_EQ(echo()["authenticated"], true);
    // The REST call above caused this login: the credentials that sign it are obtained with the
    // user's ID token, under the pool's host and ID as provider.
    auto logins = standIn.state()["identityLogins"].back();
    EXPECT_EQ(logins["provider"], "cognito-idp.eu-west-2.amazonaws.com/eu-west-2_PoolId1");
    EXPECT_EQ(logins["user"], "alice");

    // Tokens due for a refresh: the call refreshes them first and gets credentials for the new ID token.
    auto grants = standIn.state()["identityLogins"].size();
    QZCloudLink::detail::Clock::setOffset(std::chrono::minutes(59) + std::chrono::seconds(30));
    standIn.control("set", { { "tokenLifetime", 7200 } });
    EXPECT_EQ(echo()["authenticated"], true);
    EXPECT_EQ(lastUserPoolCall(standIn)["body"]["AuthFlow"], "REFRESH_TOKEN_AUTH");
    // Exactly one more login than before the clock moved: the refreshed token needs its own
    // credentials, and one call must not fetch them twice.
    EXPECT_EQ(standIn.state()["identityLogins"].size(), grants + 1) << "credentials got for the old token are not used for the new";
    standIn.control("set", { { "tokenLifetime", 3600 } });
    run(QZCloudLink::signOut());
    EXPECT_EQ(echo()["authenticated"], false) << "a later call never signs with the previous user's identity";
}

TEST_F(Account, ServiceFailuresMapByTheirCognitoError)
{
    struct Row {
        const char* user;
        AuthFailure expected;
    } rows[] = {
        { "ghost", AuthFailure::userNotFound() },
        { "pending", AuthFailure::userNotConfirmed() },
        { "busy", AuthFailure::cognito() },
        { "broken", AuthFailure::unclassifiedService() },
    };
    for (const auto& row : rows) {
        std::string user = row.user;
        EXPECT_EQ(failureOf([&] { run(QZCloudLink::signInWithCustomAuth(user)); }), row.expected) << row.user;
        EXPECT_EQ(failureOf([&] { run(QZCloudLink::signUp(user, "Passw0rd!", "x@example.com")); }), row.expected) << row.user;
    }
}

// Uses no fixture, since that would configure the client. signOut is not in the list because it
// does not throw here.
TEST(AccountUnconfigured, EveryOperationFailsWithConfiguration)
{
    resetClient();
    std::vector<std::function<void()>> calls {
        [] { run(QZCloudLink::session()); },
        [] { run(QZCloudLink::currentUserId()); },
        [] { run(QZCloudLink::signUp("a", "b", "c@d.e")); },
        [] { run(QZCloudLink::signInWithCustomAuth("alice")); },
        [] { run(QZCloudLink::confirmSignIn("1234")); },
        [] { run(QZCloudLink::userAttributes()); },
    };
    for (const auto& call : calls)
        EXPECT_EQ(failureOf(call).kind(), AuthFailure::Kind::configuration);
}

TEST(AuthFailureMapping, AnyErrorBecomesAnAuthFailure)
{
    using QZCloudLink::detail::AuthClientError;
    using QZCloudLink::detail::ServiceError;
    // Takes the error by its concrete type, so the exception pointer holds that type and
    // authFailure can tell the kinds apart.
    auto of = [](auto error) { return QZCloudLink::authFailure(std::make_exception_ptr(error)); };
    EXPECT_EQ(of(AuthClientError(AuthClientError::Kind::configuration, "c")), AuthFailure::configuration("c"));
    EXPECT_EQ(of(AuthClientError(AuthClientError::Kind::unknown, "u")), AuthFailure::unknown("u"));
    // These kinds have no AuthFailure of their own: they fold into other, and their text is kept.
    for (auto kind : { AuthClientError::Kind::validation, AuthClientError::Kind::notAuthorized, AuthClientError::Kind::invalidState,
             AuthClientError::Kind::signedOut, AuthClientError::Kind::sessionExpired })
        EXPECT_EQ(of(AuthClientError(kind, "t")), AuthFailure::other("t"));
    // The status is 400 in four of these rows, so it is the error's name that decides.
    // NotAuthorizedException becomes other with the service's message, and an error without a name
    // is unclassified.
    EXPECT_EQ(of(ServiceError(400, "UserNotFoundException", "m")), AuthFailure::userNotFound());
    EXPECT_EQ(of(ServiceError(400, "UserNotConfirmedException", "m")), AuthFailure::userNotConfirmed());
    EXPECT_EQ(of(ServiceError(400, "CodeMismatchException", "m")), AuthFailure::cognito());
    EXPECT_EQ(of(ServiceError(400, "NotAuthorizedException", "no")), AuthFailure::other("no"));
    EXPECT_EQ(of(ServiceError(500, std::nullopt, "")), AuthFailure::unclassifiedService());
    auto rest = QZCloudLink::RESTError::httpStatus(404);
    EXPECT_EQ(of(rest), AuthFailure::other(rest.what()));
    EXPECT_EQ(of(std::runtime_error("foreign")), AuthFailure::other("foreign"));
    // An AuthFailure passes through unchanged, so mapping twice does no harm.
    EXPECT_EQ(of(AuthFailure::cognito()), AuthFailure::cognito());
}

TEST(SignInStep, ComparesAndHashesByCase)
{
    // Three insertions with one repeated leave two elements only if equal steps also hash alike.
    std::unordered_set<SignInStep> steps { SignInStep::customChallenge, SignInStep::other, SignInStep::customChallenge };
    EXPECT_EQ(steps.size(), 2u);
    EXPECT_NE(SignInStep::customChallenge, SignInStep::other);
}

TEST(TokenExpiry, TimesOutsideTheClocksRangeAreRefused)
{
    using namespace std::chrono;
    // Empty seconds mean that the expiry must be refused.
    struct Row {
        const char* description;
        const char* token;
        std::optional<std::int64_t> seconds;
    };
    // A clock counting nanoseconds in a signed 64-bit number ends near 9223372036 s, in the year
    // 2262. The second row just fits; 2283 and 1e300 would overflow when converted, so they must
    // give no expiry instead of a wrapped time.
    const Row rows[] {
        { "2030", "eyJhbGciOiJub25lIn0.eyJzdWIiOiJzIiwiZXhwIjoxODkzNDU2MDAwfQ.", 1893456000 },
        { "the clock's last second", "eyJhbGciOiJub25lIn0.eyJzdWIiOiJzIiwiZXhwIjo5MjIzMzcyMDM1fQ.", 9223372035 },
        { "2283, past the clock", "eyJhbGciOiJub25lIn0.eyJzdWIiOiJzIiwiZXhwIjo5ODkzNDU2MDAwfQ.", std::nullopt },
        { "1e300", "eyJhbGciOiJub25lIn0.eyJzdWIiOiJzIiwiZXhwIjoxZSszMDB9.", std::nullopt },
        { "negative", "eyJhbGciOiJub25lIn0.eyJzdWIiOiJzIiwiZXhwIjotNX0.", std::nullopt },
        { "a text", "eyJhbGciOiJub25lIn0.eyJzdWIiOiJzIiwiZXhwIjoic29vbiJ9.", std::nullopt },
    };
    for (const auto& row : rows) {
        auto expiry = QZCloudLink::detail::jwtExpiry(row.token);
        // Stops at a mismatch, so the inner check never dereferences an empty row.seconds.
        ASSERT_EQ(expiry.has_value(), row.seconds.has_value()) << row.description;
        if (expiry) {
            EXPECT_EQ(duration_cast<seconds>(expiry->time_since_epoch()).count(), *row.seconds) << row.description;
        }
    }
}
