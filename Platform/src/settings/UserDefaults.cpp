/*
 * Keeps a JSON object of settings in memory, mirrors it to a file and tells subscribers when a key
 * is set or removed. The file is read once, in the constructor. Sets and removals go through
 * change, which updates the values, rewrites the whole file and picks the key's subject under one
 * lock, then sends after releasing it. A separate lock guards the process-wide instance.
 */
#include "Platform/UserDefaults.h"

#include "Platform/Diagnostics.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

namespace Platform {

namespace {

std::mutex standardLock;
std::shared_ptr<UserDefaults> standardStore;

// The result is empty when none of the three variables is set; the store then lives in memory
// only.
std::filesystem::path userFile()
{
    if (const char* file = std::getenv("ZELVO_USER_DEFAULTS_FILE"); file && *file)
        return file;
    std::filesystem::path folder;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
        folder = config;
    else if (const char* home = std::getenv("HOME"); home && *home)
        folder = std::filesystem::path(home) / ".config";
    else
        return {};
    return folder / "zelvo" / "UserDefaults.json";
}

}

std::shared_ptr<UserDefaults> UserDefaults::standard()
{
    std::lock_guard lock(standardLock);
    // After setStandard(nullptr), the next call lands here and builds a new store from the file.
    if (!standardStore)
        standardStore = std::make_shared<UserDefaults>(userFile());
    return standardStore;
}

void UserDefaults::setStandard(std::shared_ptr<UserDefaults> store)
{
    std::lock_guard lock(standardLock);
    standardStore = std::move(store);
}

UserDefaults::UserDefaults(std::filesystem::path file)
    : file_(std::move(file))
{
    if (file_.empty())
        return;
    std::ifstream in(file_, std::ios::binary);
    if (!in)
        return;
    std::string text((std::istreambuf_iterator<char>(in)), {});
    // With exceptions turned off, malformed text yields a discarded value, which fails the object
    // test just as a valid array does.
    auto parsed = nlohmann::ordered_json::parse(text, nullptr, false);
    if (parsed.is_object())
        values_ = std::move(parsed);
    else
        printLine("User defaults: " + file_.string() + " holds no JSON object; starting empty");
}

std::optional<nlohmann::ordered_json> UserDefaults::object(std::string_view key) const
{
    std::lock_guard lock(lock_);
    auto found = values_.find(std::string(key));
    if (found == values_.end())
        return std::nullopt;
    return *found;
}

bool UserDefaults::boolForKey(std::string_view key) const
{
    // A missing key and a value of another type, such as 1 or "true", both read as false.
    auto value = object(key);
    return value && value->is_boolean() && value->get<bool>();
}

// A JSON null is stored like any value: object then returns an optional holding null, whereas
// after removeObject it returns nullopt.
void UserDefaults::set(std::string_view key, nlohmann::ordered_json value) { change(key, std::move(value)); }
void UserDefaults::removeObject(std::string_view key) { change(key, std::nullopt); }

AnyPublisher<std::optional<nlohmann::ordered_json>> UserDefaults::publisher(std::string_view key)
{
    std::lock_guard lock(lock_);
    auto found = subjects_.find(key);
    if (found == subjects_.end())
        found = subjects_.emplace(std::string(key), std::make_shared<PassthroughSubject<std::optional<nlohmann::ordered_json>>>()).first;
    return found->second->eraseToAnyPublisher();
}

void UserDefaults::change(std::string_view key, std::optional<nlohmann::ordered_json> value)
{
    std::shared_ptr<PassthroughSubject<std::optional<nlohmann::ordered_json>>> subject;
    {
        std::lock_guard lock(lock_);
        if (value)
            values_[std::string(key)] = *value;
        else
            values_.erase(std::string(key));
        // Saving under the lock keeps two changes in this store from writing the temporary file at
        // once.
        save();
        if (auto found = subjects_.find(key); found != subjects_.end())
            subject = found->second;
    }
    // Subscribers run outside the lock, so they may read the store again.
    if (subject)
        subject->send(value);
}

void UserDefaults::save() const
{
    if (file_.empty())
        return;
    std::error_code error;
    std::filesystem::create_directories(file_.parent_path(), error);
    std::filesystem::path temporary = file_;
    // The temporary file sits beside the target, so the rename stays within one folder and
    // replaces the old file in a single step.
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        // Invalid UTF-8 is replaced, because the default handler would throw here, after the value
        // has already changed in memory.
        out << values_.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
        if (!out) {
            printLine("User defaults: cannot write " + temporary.string());
            return;
        }
    }
    std::filesystem::rename(temporary, file_, error);
    if (error)
        printLine("User defaults: cannot replace " + file_.string() + ": " + error.message());
}

}
