/*
 * Saves and lists high scores by posting JSON to a configurable https address. The settings come
 * from the environment unless they were set beforehand, and are checked before a request goes out.
 * Both public calls are coroutines: they hand the blocking exchange to a small pool of their own
 * through OffMain, which then resumes the caller on the executor it came from. Failures of the
 * exchange or the decoding reach the caller as exceptions from co_await.
 */
#include "QZDroplex/HighScores.h"

#include <Platform/JSONCoding.h>
#include <Platform/Task.h>
#include <Platform/ThreadPool.h>
#include <Platform/URLError.h>
#include <Platform/URLLoader.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <mutex>
#include <variant>

namespace QZDroplex {

namespace {

// One mutex guards all three values. Callers pass in a reference to one of the optionals, which is
// looked at only once the lock is held.
struct Settings {
    std::mutex mutex;
    std::optional<std::string> url, companyId, clientKey;

    static Settings& shared()
    {
        static Settings settings;
        return settings;
    }
    std::string read(std::optional<std::string>& setting, const char* variable)
    {
        std::lock_guard lock(mutex);
        // The environment is consulted only while nothing is stored. A value written earlier
        // therefore wins, and an absent variable is stored too, so it is not looked up again.
        if (!setting) {
            const char* value = std::getenv(variable);
            setting = value ? value : "";
        }
        return *setting;
    }
    void write(std::optional<std::string>& setting, std::string value)
    {
        std::lock_guard lock(mutex);
        setting = std::move(value);
    }
};

// The storage calls block in the URL loader: they run on threads of their own, never on the main executor
// nor the shared pool.
Platform::Executor& networkThreads()
{
    // Never destroyed: a static pool would be joined at exit after threads it depends on are gone.
    static auto* pool = new Platform::ThreadPool(2);
    return *pool;
}

// Awaitable that runs `work` on a network thread. It must stay alive until the coroutine resumes,
// since the job writes through `this`; as a local of the awaiting coroutine it does.
template<typename T>
struct OffMain {
    std::function<T()> work;
    // Index 0 means not finished, 1 holds the value and 2 the exception.
    std::variant<std::monostate, T, std::exception_ptr> result {};

    bool await_ready() noexcept { return false; }
    template<typename Promise>
    void await_suspend(std::coroutine_handle<Promise> awaiting)
    {
        // Fetched before the job is queued: from then on the coroutine may already be running
        // again on another thread.
        Platform::Executor* back = Platform::contextOf(awaiting).executor;
        networkThreads().execute([this, awaiting, back] {
            try {
                result.template emplace<1>(work());
            } catch (...) {
                // Carries the exception over to await_resume(), which throws it in the awaiting
                // coroutine instead of on the pool thread.
                result.template emplace<2>(std::current_exception());
            }
            // Has to be the last step, because the resumed coroutine may destroy this object at
            // once.
            back->resume(awaiting);
        });
    }
    T await_resume()
    {
        if (result.index() == 2)
            std::rethrow_exception(std::get<2>(result));
        return std::move(std::get<1>(result));
    }
};

// Blocks until the answer is there, so it belongs inside OffMain. It serves any encodable request
// that has a companyId and a clientKey.
template<typename Request>
Platform::Data exchange(const Request& request)
{
    if (request.companyId.empty() || request.clientKey.empty())
        throw Platform::URLError(Platform::URLError::Code::badURL, "the high-score storage account is not configured");
    const std::string target = highScoreStorageURL();
    // Parsed for each request, so a changed setting takes effect with the next one.
    auto url = Platform::URL::parse(target);
    // The URL itself is no secret, but nothing else of the settings goes into the error.
    if (!url || url->scheme() != "https" || !url->host() || url->host()->empty())
        throw Platform::URLError(Platform::URLError::Code::badURL, "the high-score storage URL is no https URL");
    Platform::URLRequest post(*url, 60);
    post.httpMethod = "POST";
    post.setValue("application/json", "Content-Type");
    post.httpBody = Platform::JSONEncoder().encode(request);
    post.allowedSchemes = { "https" };
    return Platform::URLLoader::load(post).data;
}

const char* rawValue(AppStorageOperation operation)
{
    return operation == AppStorageOperation::save ? "save" : "list";
}

}

std::string highScoreStorageURL() { return Settings::shared().read(Settings::shared().url, "ZELVO_HIGH_SCORE_URL"); }
void setHighScoreStorageURL(std::string url) { Settings::shared().write(Settings::shared().url, std::move(url)); }
std::string storageCompanyId() { return Settings::shared().read(Settings::shared().companyId, "ZELVO_HIGH_SCORE_COMPANY_ID"); }
void setStorageCompanyId(std::string companyId) { Settings::shared().write(Settings::shared().companyId, std::move(companyId)); }
std::string storageClientKey() { return Settings::shared().read(Settings::shared().clientKey, "ZELVO_HIGH_SCORE_CLIENT_KEY"); }
void setStorageClientKey(std::string clientKey) { Settings::shared().write(Settings::shared().clientKey, std::move(clientKey)); }

HighScore::Body HighScore::Body::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    return { c.decode<std::string>("name"), c.decode<std::int64_t>("score") };
}

void HighScore::Body::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("name", name);
    c.encode("score", score);
}

HighScore HighScore::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    return { c.decode<Body>("body") };
}

void HighScore::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("body", body);
}

void AppStorageSaveRequest::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("companyId", companyId);
    c.encode("operation", std::string(rawValue(operation)));
    c.encode("PK", PK);
    c.encode("kind", kind);
    c.encode("key", key);
    c.encode("clientKey", clientKey);
    c.encode("body", body);
}

void AppStorageListRequest::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("companyId", companyId);
    c.encode("operation", std::string(rawValue(operation)));
    c.encode("kind", kind);
    // Without a value, these two keys are left out of the JSON altogether.
    c.encodeIfPresent("limit", limit);
    c.encodeIfPresent("reverse", reverse);
    c.encode("clientKey", clientKey);
}

HighScoreSaveResponse HighScoreSaveResponse::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    return { c.decode<bool>("success") };
}

HighScoresListResponse HighScoresListResponse::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    return { c.decode<bool>("success"), c.decode<std::vector<HighScore>>("items") };
}

// Pads with zeros to nine digits so that keys sort as text in the order of the scores: 1500
// becomes 000001500 and comes before 000020000. This holds for scores from 0 to 999999999.
std::string highScoreKey(std::int64_t score)
{
    // Room for any 64-bit number, which takes at most 20 characters and the terminator.
    char text[32];
    std::snprintf(text, sizeof text, "%09lld", static_cast<long long>(score));
    return text;
}

// Takes the request by value: the copy lives in the coroutine frame, so the reference the lambda
// holds stays valid while the network thread uses it.
Platform::Task<bool> saveHighScore(AppStorageSaveRequest request)
{
    // The result is the server's own success flag; false means it answered but did not report
    // success.
    OffMain<bool> call { [&request] { return Platform::JSONDecoder().decode<HighScoreSaveResponse>(exchange(request)).success; } };
    bool success = co_await call;
    co_return success;
}

Platform::Task<HighScoresListResponse> listHighScores(AppStorageListRequest request)
{
    // As in saveHighScore(), the lambda refers to the parameter in the coroutine frame. The
    // success flag is passed on with the items for the caller to check.
    OffMain<HighScoresListResponse> call { [&request] { return Platform::JSONDecoder().decode<HighScoresListResponse>(exchange(request)); } };
    HighScoresListResponse response = co_await call;
    co_return response;
}

}
