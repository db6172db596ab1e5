/*
 * Offers two stores behind one interface, one in process memory and one reached through libsecret.
 * makeSecretStore probes the service once, and the store it picks is not changed afterwards. The
 * libsecret calls are synchronous and block the calling thread. Their failures are not thrown:
 * load gives an absent value, save prints a line and clear stays silent.
 */
#include "auth/SecretStore.h"

#include <Platform/Diagnostics.h>

#include <libsecret/secret.h>

namespace QZCloudLink::detail {

namespace {

class MemoryStore final : public SecretStore {
public:
    std::optional<std::string> load() override { return secret_; }
    void save(const std::string& secret) override { secret_ = secret; }
    void clear() override { secret_.reset(); }
    bool persists() const override { return false; }

private:
    std::optional<std::string> secret_;
};

const SecretSchema* schema()
{
    // The entry with a null name ends the attribute list. With SECRET_SCHEMA_NONE a lookup matches
    // the schema's name as well as the account, so a new name would put entries already kept out
    // of reach.
    static const SecretSchema made = { "com.ostrand.qzcloudlink.Session", SECRET_SCHEMA_NONE,
        { { "account", SECRET_SCHEMA_ATTRIBUTE_STRING }, { nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING } } };
    return &made;
}

// The Secret Service keeps the secret encrypted in the user's keyring; nothing of it touches a file here.
class SecretServiceStore final : public SecretStore {
public:
    explicit SecretServiceStore(std::string account) : account_(std::move(account)) { }

    std::optional<std::string> load() override
    {
        GError* error = nullptr;
        // The trailing arguments are pairs of attribute name and value, closed by nullptr. save()
        // and clear() pass the same pair, which makes all three reach the same entry.
        gchar* secret = secret_password_lookup_sync(schema(), nullptr, &error, "account", account_.c_str(), nullptr);
        if (error)
            g_error_free(error);
        // A failed lookup and a missing entry look the same to the caller.
        if (!secret)
            return std::nullopt;
        // Copied first, because libsecret's buffer has to go back through secret_password_free,
        // which also wipes it.
        std::string text(secret);
        secret_password_free(secret);
        return text;
    }
    void save(const std::string& secret) override
    {
        GError* error = nullptr;
        secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, "Zelvo cloud session", secret.c_str(), nullptr, &error,
            "account", account_.c_str(), nullptr);
        if (error) {
            // The message names the keyring's objects, never the secret.
            Platform::printLine(std::string("QZCloudLink: the Secret Service did not keep the session: ") + error->message);
            g_error_free(error);
        }
    }
    void clear() override
    {
        GError* error = nullptr;
        secret_password_clear_sync(schema(), nullptr, &error, "account", account_.c_str(), nullptr);
        if (error)
            g_error_free(error);
    }
    bool persists() const override { return true; }

private:
    std::string account_;
};

// A Secret Service answers when the bus is there and the service's name has an owner (or can be started).
bool secretServiceAnswers()
{
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
    if (error) {
        g_error_free(error);
        return false;
    }
    bool answers = service != nullptr;
    // The getter hands over a reference of its own, which is dropped here; only the answer
    // matters.
    if (service)
        g_object_unref(service);
    return answers;
}

}

void disconnectSecretService() { secret_service_disconnect(); }

std::unique_ptr<SecretStore> makeSecretStore(const std::string& account)
{
    if (secretServiceAnswers())
        return std::make_unique<SecretServiceStore>(account);
    return std::make_unique<MemoryStore>();
}

}
