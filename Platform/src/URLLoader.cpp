#include "Platform/URLLoader.h"

#include "Platform/URLError.h"

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace Platform {

namespace {

struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

struct Transfer {
    Data data;
    std::size_t maximumLength;
    bool exceeded = false;
};

std::size_t receive(char* bytes, std::size_t size, std::size_t count, void* context)
{
    auto& transfer = *static_cast<Transfer*>(context);
    std::size_t length = size * count;
    if (length > transfer.maximumLength - transfer.data.size()) {
        transfer.exceeded = true;
        return 0; // aborts the transfer
    }
    transfer.data.insert(transfer.data.end(), bytes, bytes + length);
    return length;
}

// Transfers still running when the process ends would go on using the TLS library after its exit handler
// freed it. The gate, closed by an exit handler registered after the library's own (so it runs first), stops
// them at their next progress call and waits a bounded time for them to return. Never destroyed: threads
// may still ask it after exit began.
class ExitGate {
public:
    static ExitGate& shared()
    {
        static auto* gate = new ExitGate;
        return *gate;
    }

    // Entering and leaving take no lock (every transfer does both); the count and the flag are sequentially
    // consistent, so a transfer that enters as the gate closes either sees it closing or is waited for, and the
    // last to leave after the close began takes the lock to wake it.
    bool enter()
    {
        running_.fetch_add(1);
        if (closing_.load()) {
            leave();
            return false;
        }
        return true;
    }
    void leave()
    {
        if (running_.fetch_sub(1) == 1 && closing_.load()) {
            std::lock_guard lock(mutex_);
            ended_.notify_all();
        }
    }
    bool closing() const { return closing_.load(std::memory_order_relaxed); }
    void close()
    {
        closing_.store(true);
        std::unique_lock lock(mutex_);
        ended_.wait_for(lock, std::chrono::seconds(5), [this] { return running_.load() == 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable ended_;
    std::atomic<bool> closing_ = false;
    std::atomic<int> running_ = 0;
};

struct GateEntry {
    GateEntry()
        : entered(ExitGate::shared().enter())
    {
    }
    ~GateEntry()
    {
        if (entered)
            ExitGate::shared().leave();
    }
    GateEntry(const GateEntry&) = delete;
    GateEntry& operator=(const GateEntry&) = delete;
    const bool entered;
};

int checkExit(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) { return ExitGate::shared().closing() ? 1 : 0; }

std::size_t receiveHeader(char* bytes, std::size_t size, std::size_t count, void* context)
{
    auto& headers = *static_cast<std::vector<std::pair<std::string, std::string>>*>(context);
    std::string_view line(bytes, size * count);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    // A status line starts the fields of a new response (after a redirect or an interim reply).
    if (line.starts_with("HTTP/")) {
        headers.clear();
        return size * count;
    }
    auto colon = line.find(':');
    if (colon == std::string_view::npos)
        return size * count;
    std::string_view value = line.substr(colon + 1);
    auto start = value.find_first_not_of(" \t");
    value = start == std::string_view::npos ? std::string_view() : value.substr(start);
    headers.emplace_back(line.substr(0, colon), value);
    return size * count;
}

// One search per character (memchr): find_first_of with a set looks each character up in the set with a call
// of its own, which for a signed request's long fields cost more than the rest of the checks together.
bool holdsLineBreak(std::string_view text)
{
    return text.find('\r') != std::string_view::npos || text.find('\n') != std::string_view::npos
        || text.find('\0') != std::string_view::npos;
}

bool isTokenCharacter(char c)
{
    switch (c) {
    case '!': case '#': case '$': case '%': case '&': case '\'': case '*': case '+': case '-': case '.':
    case '^': case '_': case '`': case '|': case '~':
        return true;
    default:
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    }
}

bool isToken(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), isTokenCharacter);
}

bool equalIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c | 0x20) : c; };
        return lower(x) == lower(y);
    });
}

struct MultiDeleter {
    void operator()(CURLM* handle) const { curl_multi_cleanup(handle); }
};

struct CertificateDeleter {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
/// DER encodings. Shared between threads as bytes, never as parsed objects: OpenSSL fills caches inside a
/// certificate as it compares and verifies with it, without a lock on every path, so each new connection's
/// store gets certificates of its own.
using Certificates = std::vector<std::string>;

// The certificates of ZELVO_EXTRA_CA_FILE (PEM, one or more), trusted in addition to the system's. A setting
// that names a file without any certificate fails the request that opens a TLS connection: verification is
// never weakened or skipped.
// Read and decoded once per path, size and modification time, and shared: doing it for every request cost more
// than a whole request over a kept connection.
std::shared_ptr<const Certificates> extraAuthorities()
{
    const char* file = std::getenv("ZELVO_EXTRA_CA_FILE");
    if (!file || !*file)
        return nullptr;
    struct Parsed {
        std::string path;
        timespec modified {};
        off_t size = 0;
        std::shared_ptr<const Certificates> certificates;
    };
    static std::mutex mutex;
    static Parsed last;
    struct stat facts {};
    bool known = ::stat(file, &facts) == 0;
    auto same = [&](const Parsed& parsed) {
        return parsed.certificates && parsed.path == file && parsed.modified.tv_sec == facts.st_mtim.tv_sec
            && parsed.modified.tv_nsec == facts.st_mtim.tv_nsec && parsed.size == facts.st_size;
    };
    if (known) {
        std::lock_guard lock(mutex);
        if (same(last))
            return last.certificates;
    }
    auto certificates = std::make_shared<Certificates>();
    std::ifstream in(file, std::ios::binary);
    std::string pem(std::istreambuf_iterator<char>(in), {});
    std::unique_ptr<BIO, decltype(&BIO_free)> bytes(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), BIO_free);
    while (X509* read = PEM_read_bio_X509(bytes.get(), nullptr, nullptr, nullptr)) {
        std::unique_ptr<X509, CertificateDeleter> certificate(read);
        unsigned char* der = nullptr;
        int length = i2d_X509(certificate.get(), &der);
        if (length <= 0)
            continue;
        certificates->emplace_back(reinterpret_cast<const char*>(der), static_cast<size_t>(length));
        OPENSSL_free(der);
    }
    ERR_clear_error();
    if (!in || certificates->empty())
        throw URLError(URLError::Code::unknown, std::string("ZELVO_EXTRA_CA_FILE holds no readable certificate: ") + file);
    // Kept only when what was read matches what was looked at: a file rewritten meanwhile is read again next time.
    if (known && static_cast<off_t>(pem.size()) == facts.st_size) {
        std::lock_guard lock(mutex);
        last = { file, facts.st_mtim, facts.st_size, certificates };
    }
    return certificates;
}

// What a transfer's TLS set-up reports back: the extra authorities are only read when a connection is
// opened, so a request over a kept connection neither looks at the file nor parses it.
struct ExtraTrust {
    std::exception_ptr failure;
};

CURLcode trustExtraAuthorities(CURL*, void* sslContext, void* context)
{
    auto& trust = *static_cast<ExtraTrust*>(context);
    try {
        std::shared_ptr<const Certificates> certificates = extraAuthorities();
        if (!certificates)
            return CURLE_OK;
        X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslContext));
        for (const std::string& der : *certificates) {
            auto bytes = reinterpret_cast<const unsigned char*>(der.data());
            std::unique_ptr<X509, CertificateDeleter> certificate(d2i_X509(nullptr, &bytes, static_cast<long>(der.size())));
            if (certificate)
                X509_STORE_add_cert(store, certificate.get()); // the store holds a reference of its own
        }
        ERR_clear_error(); // a certificate the store already holds is not an error
        return CURLE_OK;
    } catch (...) {
        trust.failure = std::current_exception(); // no exception may cross libcurl
        return CURLE_ABORTED_BY_CALLBACK;
    }
}

URLError::Code errorCode(CURLcode result)
{
    switch (result) {
    case CURLE_UNSUPPORTED_PROTOCOL: return URLError::Code::unsupportedURL;
    case CURLE_URL_MALFORMAT: return URLError::Code::badURL;
    case CURLE_COULDNT_RESOLVE_HOST: return URLError::Code::cannotFindHost;
    case CURLE_COULDNT_CONNECT: return URLError::Code::cannotConnectToHost;
    case CURLE_OPERATION_TIMEDOUT: return URLError::Code::timedOut;
    case CURLE_FILE_COULDNT_READ_FILE: return URLError::Code::fileDoesNotExist;
    case CURLE_FILESIZE_EXCEEDED: return URLError::Code::dataLengthExceedsMaximum;
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR: return URLError::Code::networkConnectionLost;
    case CURLE_TOO_MANY_REDIRECTS:
    case CURLE_WEIRD_SERVER_REPLY: return URLError::Code::badServerResponse;
    case CURLE_SSL_CONNECT_ERROR: return URLError::Code::secureConnectionFailed;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE: return URLError::Code::serverCertificateUntrusted;
    default: return URLError::Code::unknown;
    }
}

// The options of a transfer that do not point at its own data. A kept handle whose last transfer had the same
// keeps them: resetting the handle and setting them all again cost a tenth of a request over a kept connection.
struct HandleSetup {
    int allowed = 0;
    bool followsRedirects = false;
    long idleSeconds = 0;
    std::size_t maximumLength = 0;
    bool acceptsCompression = false;
    bool collectsHeaders = true;
    std::string method;
    bool hasBody = false;
    bool extraAuthorities = false;
    bool operator==(const HandleSetup&) const = default;
};

struct KeptHandle {
    std::unique_ptr<CURL, EasyDeleter> handle;
    /// Absent when the handle's options are not known (reset it before use).
    std::optional<HandleSetup> setup;
    /// The URL option as last set, when the options are known; set again only when it changes.
    std::string url;
    /// "scheme://authority" of the handle's last transfer (kept here so that giving it back allocates nothing).
    std::string origin;
};

// Easy handles kept between transfers with their open connections, shared by all threads: a transfer takes
// the handle last used for the same origin (else the most recently used one), so calls made one after another
// reuse one connection whichever thread makes them, and calls made at once get a handle each. Never
// destroyed: transfers may still run while static destructors do.
class KeptHandles {
public:
    static KeptHandles& shared()
    {
        static auto* kept = new KeptHandles;
        return *kept;
    }

    KeptHandle take(std::string_view origin)
    {
        std::lock_guard lock(mutex_);
        if (handles_.empty())
            return {};
        auto match = std::find_if(handles_.rbegin(), handles_.rend(), [&](const KeptHandle& kept) { return kept.origin == origin; });
        auto chosen = match == handles_.rend() ? std::prev(handles_.end()) : std::prev(match.base());
        KeptHandle handle = std::move(*chosen);
        handles_.erase(chosen);
        return handle;
    }

    /// Takes back a handle whose options point at no transfer's data.
    void give(KeptHandle handle)
    {
        KeptHandle dropped; // closed outside the lock
        std::lock_guard lock(mutex_);
        if (handles_.size() >= limit) {
            dropped = std::move(handles_.front());
            handles_.erase(handles_.begin());
        }
        handles_.push_back(std::move(handle));
    }

private:
    static constexpr std::size_t limit = 16;
    std::mutex mutex_;
    std::vector<KeptHandle> handles_; // least recently used first
};

// "scheme://authority" of an absolute URL.
std::string_view originOf(std::string_view address)
{
    auto start = address.find("://");
    if (start == std::string_view::npos)
        return address;
    return address.substr(0, address.find_first_of("/?#", start + 3));
}

// Runs the transfer on a multi handle of its own whose wait a stop request interrupts, so a cancelled
// transfer ends at once instead of at libcurl's next progress call.
CURLcode performStoppable(CURL* curl, const std::stop_token& stopToken)
{
    std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
    if (!multi || curl_multi_add_handle(multi.get(), curl) != CURLM_OK)
        return CURLE_OUT_OF_MEMORY;
    CURLcode result = CURLE_OK;
    {
        std::stop_callback wake(stopToken, [handle = multi.get()] { curl_multi_wakeup(handle); });
        for (;;) {
            if (stopToken.stop_requested()) {
                result = CURLE_ABORTED_BY_CALLBACK;
                break;
            }
            int running = 0;
            if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
                result = CURLE_OUT_OF_MEMORY;
                break;
            }
            if (running == 0) {
                int queued = 0;
                CURLMsg* message = curl_multi_info_read(multi.get(), &queued);
                result = message && message->msg == CURLMSG_DONE ? message->data.result : CURLE_GOT_NOTHING;
                break;
            }
            if (curl_multi_poll(multi.get(), nullptr, 0, 1000, nullptr) != CURLM_OK) {
                result = CURLE_OUT_OF_MEMORY;
                break;
            }
        }
    }
    curl_multi_remove_handle(multi.get(), curl);
    return result;
}

}

URLResponse URLLoader::load(const URLRequest& request)
{
    const std::string& scheme = request.url.scheme();
    // libcurl's lists of allowed protocols, by which of http, https and file (bits 1, 2, 4) the request allows.
    static constexpr const char* protocolLists[] = { "", "http", "https", "http,https", "file", "http,file", "https,file", "http,https,file" };
    static constexpr const char* redirectLists[] = { "", "http", "https", "http,https", "", "http", "https", "http,https" };
    auto allows = [&](std::string_view name) {
        return std::find(request.allowedSchemes.begin(), request.allowedSchemes.end(), name) != request.allowedSchemes.end();
    };
    const int allowed = (allows("http") ? 1 : 0) | (allows("https") ? 2 : 0) | (allows("file") ? 4 : 0);
    const char* protocols = protocolLists[allowed];
    const char* redirectProtocols = redirectLists[allowed];
    if ((scheme != "http" && scheme != "https" && scheme != "file")
        || std::find(request.allowedSchemes.begin(), request.allowedSchemes.end(), scheme) == request.allowedSchemes.end())
        throw URLError(URLError::Code::unsupportedURL, request.url.absoluteString());
    // Fields and methods go into the request head as they stand: a line break would start a header of its own.
    if (!isToken(request.httpMethod))
        throw URLError(URLError::Code::badURL, "the request method is no token");
    for (const auto& [field, value] : request.headers)
        if (!isToken(field) || holdsLineBreak(value))
            throw URLError(URLError::Code::badURL, "a request header field holds a line break or is no token");
    static std::once_flag initialised;
    std::call_once(initialised, [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        std::atexit([] { ExitGate::shared().close(); });
    });
    GateEntry entry;
    if (!entry.entered)
        throw URLError(URLError::Code::cancelled, request.url.absoluteString());

    // A kept handle keeps its connections between transfers, and its options when the next transfer has the
    // same setup; curl_easy_reset clears the options, not the connections.
    // A stoppable transfer runs on a multi handle of its own, which would not keep the connection anyway.
    const bool keepsConnection = request.reusesConnection && !request.stopToken.stop_possible();
    std::string address = request.url.absoluteString();
    std::string_view origin = originOf(address);
    KeptHandle kept;
    if (keepsConnection)
        kept = KeptHandles::shared().take(origin);
    if (!kept.handle)
        kept.handle.reset(curl_easy_init());
    CURL* curl = kept.handle.get();
    if (!curl)
        throw URLError(URLError::Code::unknown, "cannot start a transfer");
    const char* extraAuthorityFile = std::getenv("ZELVO_EXTRA_CA_FILE");
    HandleSetup setup { allowed, request.followsRedirects, std::max(1L, static_cast<long>(request.timeoutInterval)), request.maximumLength,
        request.acceptsCompression, request.collectsResponseHeaders, request.httpMethod, request.httpBody && request.httpMethod != "GET" && request.httpMethod != "HEAD",
        extraAuthorityFile && *extraAuthorityFile };
    const bool setUp = kept.setup && *kept.setup == setup;
    if (kept.setup && !setUp)
        curl_easy_reset(curl);
    kept.setup.reset(); // until the options below are all set
    // Back to the kept handles however the call ends, its options pointing at none of this call's locals.
    struct GiveBack {
        KeptHandle& kept;
        const bool keeps;
        ~GiveBack()
        {
            if (!keeps || !kept.handle)
                return;
            CURL* curl = kept.handle.get();
            if (kept.setup) {
                curl_easy_setopt(curl, CURLOPT_WRITEDATA, nullptr);
                curl_easy_setopt(curl, CURLOPT_HEADERDATA, nullptr);
                curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
                curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
                curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, nullptr);
            } else {
                curl_easy_reset(curl);
            }
            KeptHandles::shared().give(std::move(kept));
        }
    } giveBack { kept, keepsConnection };
    if (kept.origin != origin)
        kept.origin.assign(origin);
    Transfer transfer { {}, request.maximumLength };
    char errorText[CURL_ERROR_SIZE];
    errorText[0] = '\0';
    if (!setUp) {
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, protocols);
        if (!*redirectProtocols || !request.followsRedirects) {
            curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
        } else {
            curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, redirectProtocols);
            curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        }
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, setup.idleSeconds);
        // The time-out counts idle time, as the platform's requests do: fewer than one byte a second for that long.
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, setup.idleSeconds);
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maximumLength));
        if (request.acceptsCompression)
            curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, receive);
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, checkExit);
        // Without a header function, header data set would send the fields to the body's write function.
        if (setup.collectsHeaders)
            curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, receiveHeader);
        if (request.httpMethod == "HEAD")
            curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
        else if (request.httpMethod != "GET")
            curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.httpMethod.c_str());
        if (setup.extraAuthorities)
            curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, trustExtraAuthorities);
    }
    // libcurl keeps a copy of the URL: a kept handle whose options are known already holds this one.
    if (!setUp || kept.url != address) {
        curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
        kept.url = address;
    }
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    std::vector<std::pair<std::string, std::string>> responseHeaders;
    if (setup.collectsHeaders) {
        responseHeaders.reserve(8); // answers carry a handful: no growing step by step
        curl_easy_setopt(curl, CURLOPT_HEADERDATA, &responseHeaders);
    }
    if (setup.hasBody) {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.httpBody->data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.httpBody->size()));
    }
    // The field list's nodes and lines in two buffers of this call's instead of two allocations per field: libcurl
    // only reads the list, during the transfer. The lines' room is reserved whole, so they never move.
    std::size_t lineBytes = 0;
    for (const auto& [field, value] : request.headers)
        lineBytes += field.size() + value.size() + 3;
    std::string lines;
    lines.reserve(lineBytes);
    std::vector<curl_slist> fieldList(request.headers.size());
    for (std::size_t i = 0; i < request.headers.size(); ++i) {
        const auto& [field, value] = request.headers[i];
        fieldList[i].data = lines.data() + lines.size();
        fieldList[i].next = i + 1 < fieldList.size() ? &fieldList[i + 1] : nullptr;
        // "Name;" sends a field with an empty value; "Name:" would remove one.
        lines.append(field).append(value.empty() ? ";" : ": ").append(value).push_back('\0');
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, fieldList.empty() ? nullptr : fieldList.data());
    ExtraTrust trust;
    if (setup.extraAuthorities)
        curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, &trust);
    kept.setup = std::move(setup);

    if (request.stopToken.stop_requested())
        throw URLError(URLError::Code::cancelled, address);
    CURLcode result = request.stopToken.stop_possible() ? performStoppable(curl, request.stopToken) : curl_easy_perform(curl);
    if (trust.failure)
        std::rethrow_exception(trust.failure);
    if (result == CURLE_ABORTED_BY_CALLBACK && (request.stopToken.stop_requested() || ExitGate::shared().closing()))
        throw URLError(URLError::Code::cancelled, address);
    if (result != CURLE_OK) {
        std::string detail = errorText[0] ? errorText : curl_easy_strerror(result);
        if (transfer.exceeded)
            throw URLError(URLError::Code::dataLengthExceedsMaximum, "more than " + std::to_string(request.maximumLength) + " bytes");
        throw URLError(errorCode(result), detail);
    }
    URLResponse response;
    if (scheme != "file") {
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        response.statusCode = static_cast<int>(status);
    }
    response.data = std::move(transfer.data);
    response.headers = std::move(responseHeaders);
    return response;
}

std::optional<std::string> URLResponse::value(std::string_view field) const
{
    for (const auto& [name, value] : headers)
        if (equalIgnoringCase(name, field))
            return value;
    return std::nullopt;
}

}
