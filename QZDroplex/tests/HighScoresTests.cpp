/*
 * Submits scores through the model to a local HTTPS server that plays the storage service. The
 * fixture points the process-wide storage settings at that server and runs each submission on the
 * main loop until it ends. Tests then compare the requests the server recorded with the flags and
 * scores the model shows. The service's answers come from a script that a test can swap between
 * submissions.
 */
#include <QZDroplex/DroplexModel.h>
#include <QZDroplex/HighScores.h>
#include <QZDroplex/RandomSource.h>

#include <Platform/Clock.h>
#include <Platform/JSONCoding.h>
#include <Platform/MainExecutor.h>
#include <Platform/TaskHandle.h>

#include <TestSupport/LoopbackServer.h>
#include <TestSupport/TestCertificates.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <mutex>
#include <regex>

using namespace QZDroplex;
using TestSupport::HTTPReply;
using TestSupport::HTTPRequest;
using TestSupport::LoopbackServer;

namespace {

const std::string companyId = "3f2c9a4e-1b7d-4c8e-9f60-0a1b2c3d4e5f";
const std::string clientKey = "k3y-" + std::string(61, 'x'); // 65 printable characters

// The scores are deliberately out of order (42, 7, 900): tests expect the names as Ann, Bo, Cy,
// which shows that the model keeps the order of the reply.
const std::string threeItems = R"({"success":true,"items":[{"body":{"name":"Ann","score":42}},{"body":{"name":"Bo","score":7}},{"body":{"name":"Cy","score":900}}]})";

// The storage service: answers saves and lists with scripted bodies (status 200 unless given) and records
// every request.
struct StorageService {
    // Guards the answer, which the server's handler calls and tests replace. It is held while the
    // answer runs, so script() waits for a reply that is being built.
    std::mutex mutex;
    std::function<HTTPReply(const std::string& operation)> answer;
    // Declared last, so it is destroyed first, while the mutex and the answer that its handler
    // uses still exist.
    LoopbackServer server;

    StorageService()
        : server(
            [this](const HTTPRequest& request) {
                // A body without an operation yields an empty text, which the default answer
                // treats like a list.
                std::string operation = Platform::parseJSON(request.body).value("operation", "");
                std::lock_guard lock(mutex);
                return answer(operation);
            },
            [] {
                LoopbackServer::Options options;
                options.scheme = LoopbackServer::Scheme::https;
                return options;
            }())
    {
        // Saves succeed by default and anything else gets the three items.
        answer = [](const std::string& operation) {
            return HTTPReply::make(200, operation == "save" ? R"({"success":true})" : threeItems, "application/json");
        };
    }
    void script(std::function<HTTPReply(const std::string&)> replies)
    {
        std::lock_guard lock(mutex);
        answer = std::move(replies);
    }
    // Lists the operations of all requests since the service started, in recorded order. The
    // record is not cleared between submissions, so a test that wants only the latest must skip
    // the earlier ones.
    std::vector<std::string> operations()
    {
        std::vector<std::string> result;
        for (const auto& request : server.requests())
            result.push_back(Platform::parseJSON(request.body).value("operation", ""));
        return result;
    }
};

// Each test gets its own loop, service and model. The loop must come before the scope that
// installs it as main executor, and the model is built before the constructor body stores the
// settings.
struct HighScoresTest : ::testing::Test {
    std::shared_ptr<Platform::MainLoopExecutor> loop = std::make_shared<Platform::MainLoopExecutor>();
    Platform::ScopedMainExecutor scope { loop };
    StorageService service;
    std::shared_ptr<DroplexModel> model = DroplexModel::make({ std::make_shared<Platform::ManualClock>(), std::make_shared<RandomSource>(5), nullptr });

    HighScoresTest()
    {
        // Makes the client accept the certificate of the test server. Without it the connection
        // fails even with correct settings, as the end of WithoutUsableSettingsNothingIsSent
        // shows.
        setenv("ZELVO_EXTRA_CA_FILE", TestSupport::TestCertificates::authorityFile().c_str(), 1);
        setHighScoreStorageURL(service.server.url("/v1/data"));
        setStorageCompanyId(companyId);
        setStorageClientKey(clientKey);
    }
    ~HighScoresTest() override { unsetenv("ZELVO_EXTRA_CA_FILE"); }

    // Runs one submission to its end; without a score it skips the save and only lists. The loop
    // has to be driven here because the task runs on it, and wait() comes only once the task is
    // finished. A failed assertion leaves this helper but not the calling test.
    void submit(std::optional<Score> score)
    {
        auto handle = Platform::spawn(model->submitScore(std::move(score)), *loop);
        ASSERT_TRUE(loop->runUntil([&] { return handle.isFinished(); }));
        handle.wait();
    }
    enum class Outcome { listed, failed };
    // Reads the result from the failure flag, and checks on the way that the form is hidden and
    // nothing is still being submitted, which must hold after a failure as well as after a
    // success.
    Outcome outcome() const
    {
        EXPECT_FALSE(model->showSubmitScore.value());
        EXPECT_FALSE(model->submittingScore.value());
        return model->submittingScoreFailed.value() ? Outcome::failed : Outcome::listed;
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> result;
        for (const auto& score : model->scores.value())
            result.push_back(score.name);
        return result;
    }
};

}

TEST_F(HighScoresTest, SubmitSavesTheScoreThenListsTheBest)
{
    submit(Score { Platform::UUID::random(), "Ann", 42 });
    auto requests = service.server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/v1/data");
    EXPECT_EQ(requests[0].header("content-type"), "application/json");

    std::smatch pk;
    // The PK is new for each save, so it is read from the body and put into the expected text. The
    // pattern also demands upper-case hexadecimal digits in groups of 8-4-4-4-12.
    ASSERT_TRUE(std::regex_search(requests[0].body, pk, std::regex(R"re("PK":"([0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12})")re")));
    // Bodies are compared as whole texts, so the order of the fields counts too. The key is the
    // score padded to nine digits: 42 becomes 000000042.
    EXPECT_EQ(requests[0].body,
        R"({"companyId":")" + companyId + R"(","operation":"save","PK":")" + pk[1].str()
            + R"(","kind":"droplexScore","key":"000000042","clientKey":")" + clientKey + R"(","body":{"name":"Ann","score":42}})");
    // The list asks for ten entries in reverse key order. With padded keys, text order equals
    // number order up to nine digits, so reverse puts the highest scores first.
    EXPECT_EQ(requests[1].body,
        R"({"companyId":")" + companyId + R"(","operation":"list","kind":"droplexScore","limit":10,"reverse":true,"clientKey":")" + clientKey + R"("})");

    EXPECT_EQ(outcome(), Outcome::listed);
    EXPECT_EQ(names(), (std::vector<std::string> { "Ann", "Bo", "Cy" }));
    EXPECT_EQ(model->scores.value()[2].score, 900);
    // The items carry no identity of their own, so each listed score must be given a different
    // one.
    EXPECT_NE(model->scores.value()[0].id, model->scores.value()[1].id);
}

// Each row starts from a known list, scripts the replies and submits once. It then checks which
// operations were sent, the outcome and the names shown, so a failed submission must leave the
// earlier list in place.
TEST_F(HighScoresTest, RepliesDecideTheOutcomeNotTheStatus)
{
    struct Row {
        const char* description;
        std::optional<Score> score;
        std::function<HTTPReply(const std::string&)> replies;
        std::vector<std::string> operations;
        Outcome outcome;
        std::vector<std::string> names; // "kept" rows keep the previous list: Ann, Bo, Cy
    };
    // Builds a script from a save body and a list body. The status applies to the save alone;
    // lists are answered with 200. The texts are captured by copy because the script outlives this
    // call.
    auto json = [](std::string save, std::string list, int saveStatus = 200) {
        return [=](const std::string& operation) {
            return operation == "save" ? HTTPReply::make(saveStatus, save, "application/json") : HTTPReply::make(200, list, "application/json");
        };
    };
    const std::vector<Row> rows = {
        { "skip sends only the list", std::nullopt, json("", threeItems), { "list" }, Outcome::listed, { "Ann", "Bo", "Cy" } },
        { "a refused save lists nothing", Score { {}, "Di", 3 }, json(R"({"success":false})", threeItems), { "save" }, Outcome::failed, { "Ann", "Bo", "Cy" } },
        { "a list without success still shows its items", std::nullopt,
            json("", R"({"success":false,"items":[{"body":{"name":"Ed","score":1}},{"body":{"name":"Fi","score":2}},{"body":{"name":"Gu","score":3}}]})"),
            { "list" }, Outcome::listed, { "Ed", "Fi", "Gu" } },
        { "a list without items fails and keeps the scores", std::nullopt, json("", R"({"success":true})"), { "list" }, Outcome::failed, { "Ann", "Bo", "Cy" } },
        { "an empty list", std::nullopt, json("", R"({"success":true,"items":[]})"), { "list" }, Outcome::listed, {} },
        { "a 500 whose body says success is a save", Score { {}, "Hu", 5 }, json(R"({"success":true})", threeItems, 500), { "save", "list" }, Outcome::listed,
            { "Ann", "Bo", "Cy" } },
        { "a save reply that is not JSON", Score { {}, "Hu", 5 }, json("<html>", threeItems), { "save" }, Outcome::failed, { "Ann", "Bo", "Cy" } },
    };
    for (const auto& row : rows) {
        // A fresh model keeps the scores and flags of one row out of the next.
        model = DroplexModel::make({ std::make_shared<Platform::ManualClock>(), std::make_shared<RandomSource>(5), nullptr });
        submit(std::nullopt); // the earlier list: Ann, Bo, Cy
        ASSERT_EQ(names(), (std::vector<std::string> { "Ann", "Bo", "Cy" }));
        // The service has recorded the requests of earlier rows and of the list just made, so only
        // operations from this index on belong to the row.
        const std::size_t before = service.operations().size();
        service.script(row.replies);
        submit(row.score);
        auto operations = service.operations();
        EXPECT_EQ(std::vector<std::string>(operations.begin() + before, operations.end()), row.operations) << row.description;
        EXPECT_EQ(outcome(), row.outcome) << row.description;
        EXPECT_EQ(names(), row.names) << row.description;
        // Back to the normal answers, so that the next row's first submission lists Ann, Bo and Cy
        // again.
        service.script(json(R"({"success":true})", threeItems));
    }
}

TEST_F(HighScoresTest, KeysNamesAndIdentitiesAreSentAsTheyShould)
{
    submit(Score { {}, "Zero", 0 });
    // A quote, a backslash and a two-byte UTF-8 letter: the first two must be escaped in the JSON,
    // while the letter goes out as its raw bytes.
    submit(Score { {}, "A\"b\\c\xC3\xA9", 7 });
    auto requests = service.server.requests();
    // Two submissions make save, list, save, list, so the saves are requests 0 and 2.
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_NE(requests[0].body.find(R"("key":"000000000")"), std::string::npos);
    EXPECT_NE(requests[2].body.find(R"("body":{"name":"A\"b\\c)" "\xC3\xA9" R"(","score":7})"), std::string::npos) << requests[2].body;
    auto pk = [](const std::string& body) { return Platform::parseJSON(body).value("PK", ""); };
    EXPECT_NE(pk(requests[0].body), pk(requests[2].body));
    // Padding only fills up to nine digits; a longer score is not cut.
    EXPECT_EQ(highScoreKey(123456789012), "123456789012");
}

TEST_F(HighScoresTest, ALateSubmissionHidesTheFormOfTheNextGameAgain)
{
    auto gate = std::make_shared<TestSupport::ReplyGate>();
    // The gate holds back the reply, so the submission stays unfinished until the test opens it.
    service.script([gate](const std::string&) {
        HTTPReply reply = HTTPReply::make(200, threeItems, "application/json");
        reply.gate = gate;
        return reply;
    });
    auto handle = Platform::spawn(model->submitScore(std::nullopt), *loop);
    // Waiting for the request to arrive makes sure the submission is under way before the next
    // game starts; otherwise the order of the two would be left to chance.
    ASSERT_TRUE(loop->runUntil([&] { return service.server.requests().size() == 1; }));
    model->startGame();
    EXPECT_TRUE(model->showSubmitScore.value());
    gate->open();
    ASSERT_TRUE(loop->runUntil([&] { return handle.isFinished(); }));
    // The flag that startGame() had just set is cleared when the older submission ends.
    EXPECT_FALSE(model->showSubmitScore.value());
    model->exitGame();
}

// Each row spoils one setting and expects a failure before any request reaches the server, so the
// request record must stay empty through the whole table.
TEST_F(HighScoresTest, WithoutUsableSettingsNothingIsSent)
{
    struct Row {
        const char* description;
        std::function<void()> configure;
        bool trustTheService = true;
    };
    const std::vector<Row> rows = {
        { "no URL", [] { setHighScoreStorageURL(""); } },
        { "an http URL", [this] { setHighScoreStorageURL("http://127.0.0.1:" + std::to_string(service.server.port()) + "/v1/data"); } },
        { "no account", [] { setStorageCompanyId(""); } },
        { "no client key", [] { setStorageClientKey(""); } },
    };
    for (const auto& row : rows) {
        row.configure();
        submit(Score { {}, "Ann", 42 });
        EXPECT_EQ(outcome(), Outcome::failed) << row.description;
        EXPECT_TRUE(service.server.requests().empty()) << row.description;
        // The settings are process-wide, so they are put back for the next row to differ in a
        // single setting.
        setHighScoreStorageURL(service.server.url("/v1/data"));
        setStorageCompanyId(companyId);
        setStorageClientKey(clientKey);
    }
    // The settings are all valid again here; only the trust in the test authority is gone, so the
    // failure comes from the TLS connection.
    unsetenv("ZELVO_EXTRA_CA_FILE");
    submit(Score { {}, "Ann", 42 });
    EXPECT_EQ(outcome(), Outcome::failed) << "a certificate of an authority nobody trusts";
}

// Makes listing fail in two ways, by an http address and by a reply of the wrong shape, and
// searches both error texts for the key. The request carries the key, so a message that quoted the
// request would show it.
TEST_F(HighScoresTest, NoErrorTextHoldsTheClientKey)
{
    setHighScoreStorageURL("http://example.invalid/v1/data");
    AppStorageListRequest list { companyId, AppStorageOperation::list, "droplexScore", 10, true, clientKey };
    try {
        Platform::syncWait(listHighScores(list));
        // Reached only if the call returns without throwing, which would leave the error text
        // unchecked.
        ADD_FAILURE() << "listed";
    } catch (const std::exception& error) {
        EXPECT_EQ(std::string(error.what()).find(clientKey), std::string::npos) << error.what();
    }
    setHighScoreStorageURL(service.server.url("/v1/data"));
    // A text where a boolean belongs: the JSON parses, but decoding the reply fails.
    service.script([](const std::string&) { return HTTPReply::make(200, R"({"success":"yes"})", "application/json"); });
    try {
        Platform::syncWait(listHighScores(list));
        ADD_FAILURE() << "listed";
    } catch (const std::exception& error) {
        EXPECT_EQ(std::string(error.what()).find(clientKey), std::string::npos) << error.what();
    }
}
