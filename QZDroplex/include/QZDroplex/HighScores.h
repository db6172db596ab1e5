#pragma once

#include <Platform/Forward.h>
#include <Platform/UUID.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// The online high-score table: the records exchanged with the key-value storage service and the two calls.
namespace QZDroplex {

/// The service's address (https, ending in "/v1/data"), account and client credential: process-wide
/// settings, first read from ZELVO_HIGH_SCORE_URL, ZELVO_HIGH_SCORE_COMPANY_ID and ZELVO_HIGH_SCORE_CLIENT_KEY;
/// there are no defaults. The client key is a credential: it is never printed nor put into error texts.
std::string highScoreStorageURL();
void setHighScoreStorageURL(std::string url);
std::string storageCompanyId();
void setStorageCompanyId(std::string companyId);
std::string storageClientKey();
void setStorageClientKey(std::string clientKey);

/// One entry of the list as the game holds it; `id` is new for every entry and never sent.
struct Score {
    Platform::UUID id = Platform::UUID::random();
    std::string name;
    std::int64_t score = 0;
};

struct HighScore {
    struct Body {
        std::string name;
        std::int64_t score = 0;

        static Body decode(const Platform::Decoder& decoder);
        void encode(Platform::Encoder& encoder) const;
    };
    Body body;

    static HighScore decode(const Platform::Decoder& decoder);
    void encode(Platform::Encoder& encoder) const;
};

enum class AppStorageOperation { save, list };

struct AppStorageSaveRequest {
    std::string companyId;
    AppStorageOperation operation = AppStorageOperation::save;
    std::string PK;
    std::string kind;
    std::string key;
    std::string clientKey;
    HighScore::Body body;

    void encode(Platform::Encoder& encoder) const;
};

struct AppStorageListRequest {
    std::string companyId;
    AppStorageOperation operation = AppStorageOperation::list;
    std::string kind;
    std::optional<std::int64_t> limit;
    std::optional<bool> reverse;
    std::string clientKey;

    void encode(Platform::Encoder& encoder) const;
};

struct HighScoreSaveResponse {
    bool success = false;
    static HighScoreSaveResponse decode(const Platform::Decoder& decoder);
};

struct HighScoresListResponse {
    bool success = false;
    std::vector<HighScore> items;
    static HighScoresListResponse decode(const Platform::Decoder& decoder);
};

/// The service answered a save with "success" false.
class HighScoreError : public std::runtime_error {
public:
    HighScoreError()
        : std::runtime_error("The high score could not be saved")
    {
    }
};

/// The key of a stored score: the points as nine or more digits, zero-padded ("000000042").
std::string highScoreKey(std::int64_t score);

/// POSTs the request as JSON to the storage URL (https only, 60 s, verification on) on threads of the game's
/// own and gives the reply's "success"; the awaiting task resumes on its executor. The status is not looked
/// at. Throws Platform::URLError (badURL for a storage URL that is no https URL, before anything is sent),
/// Platform::DecodingError for a reply that does not decode.
Platform::Task<bool> saveHighScore(AppStorageSaveRequest request);
/// As saveHighScore, for the list.
Platform::Task<HighScoresListResponse> listHighScores(AppStorageListRequest request);

}
