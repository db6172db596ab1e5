#include "Platform/URLLoader.h"

#include "Platform/URLError.h"

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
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

struct CertificateDeleter {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
using Certificates = std::vector<std::unique_ptr<X509, CertificateDeleter>>;

// The certificates of ZELVO_EXTRA_CA_FILE (PEM, one or more), trusted in addition to the system's. A setting
// that names a file without any certificate fails the request: verification is never weakened or skipped.
Certificates extraAuthorities()
{
    Certificates certificates;
    const char* file = std::getenv("ZELVO_EXTRA_CA_FILE");
    if (!file || !*file)
        return certificates;
    std::ifstream in(file, std::ios::binary);
    std::string pem(std::istreambuf_iterator<char>(in), {});
    std::unique_ptr<BIO, decltype(&BIO_free)> bytes(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), BIO_free);
    while (X509* certificate = PEM_read_bio_X509(bytes.get(), nullptr, nullptr, nullptr))
        certificates.emplace_back(certificate);
    ERR_clear_error();
    if (!in || certificates.empty())
        throw URLError(URLError::Code::unknown, std::string("ZELVO_EXTRA_CA_FILE holds no readable certificate: ") + file);
    return certificates;
}

CURLcode trustExtraAuthorities(CURL*, void* sslContext, void* certificates)
{
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslContext));
    for (const auto& certificate : *static_cast<Certificates*>(certificates))
        X509_STORE_add_cert(store, certificate.get());
    ERR_clear_error(); // a certificate the store already holds is not an error
    return CURLE_OK;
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
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE: return URLError::Code::serverCertificateUntrusted;
    default: return URLError::Code::unknown;
    }
}

}

URLResponse URLLoader::load(const URLRequest& request)
{
    const std::string& scheme = request.url.scheme();
    if (scheme != "http" && scheme != "https" && scheme != "file")
        throw URLError(URLError::Code::unsupportedURL, request.url.absoluteString());
    static std::once_flag initialised;
    std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    std::unique_ptr<CURL, EasyDeleter> handle(curl_easy_init());
    if (!handle)
        throw URLError(URLError::Code::unknown, "cannot start a transfer");
    CURL* curl = handle.get();
    Transfer transfer { {}, request.maximumLength };
    char errorText[CURL_ERROR_SIZE] = {};
    std::string address = request.url.absoluteString();
    long idleSeconds = std::max(1L, static_cast<long>(request.timeoutInterval));
    curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https,file");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, idleSeconds);
    // The time-out counts idle time, as the platform's requests do: fewer than one byte a second for that long.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, idleSeconds);
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maximumLength));
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, receive);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    Certificates authorities = extraAuthorities();
    if (!authorities.empty()) {
        curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, trustExtraAuthorities);
        curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, &authorities);
    }

    CURLcode result = curl_easy_perform(curl);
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
    return response;
}

}
