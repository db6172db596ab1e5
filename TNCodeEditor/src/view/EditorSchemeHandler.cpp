/*
 * Answers the web engine's requests for the editor page out of one folder on disk.
 * registerEditorScheme declares the custom scheme, which Qt requires before the application object
 * is created. Each request then enters at requestStarted, which has resolve turn the URL path into
 * a real file and mimeType name its kind, and either replies with the bytes or fails the job. Both
 * helpers are static, so folder_ is all that a handler remembers.
 */
#include "view/EditorSchemeHandler.h"

#include "TNCodeEditor/EditorScheme.h"

#include <QBuffer>
#include <QFile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include <algorithm>
#include <string_view>

namespace TNCodeEditor {

void registerEditorScheme()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    QWebEngineUrlScheme scheme(editorScheme);
    // Host syntax means a host but no port or user name, so the page's own address ends in
    // //editor/index.html and its path arrives as /index.html.
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // Secure, so the page counts as a secure context (workers, clipboard); no local or remote access of its own.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
}

EditorSchemeHandler::EditorSchemeHandler(std::filesystem::path folder, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent)
    , folder_(std::move(folder))
{
}

const char* EditorSchemeHandler::mimeType(const std::filesystem::path& file)
{
    static constexpr std::pair<std::string_view, const char*> types[] = {
        { ".html", "text/html" }, { ".js", "text/javascript" }, { ".css", "text/css" }, { ".ttf", "font/ttf" },
        { ".json", "application/json" }, { ".svg", "image/svg+xml" }, { ".png", "image/png" },
    };
    // The match is exact and case-sensitive: app.min.js gives .js and is known, INDEX.HTML gives
    // .HTML and is not.
    auto extension = file.extension().string();
    for (auto& [known, type] : types)
        if (extension == known)
            return type;
    return "";
}

std::filesystem::path EditorSchemeHandler::resolve(const std::filesystem::path& folder, const std::string& urlPath)
{
    // The leading slash is cut off below, so it has to be there. A NUL would end the name early in
    // system calls, and a backslash is a separator on Windows.
    if (urlPath.empty() || urlPath.front() != '/' || urlPath.find('\0') != std::string::npos || urlPath.find('\\') != std::string::npos)
        return {};
    std::filesystem::path relative(urlPath.substr(1));
    for (auto& part : relative)
        if (part == ".." || part == ".")
            return {};
    std::error_code error;
    auto root = std::filesystem::canonical(folder, error);
    if (error)
        return {};
    // For "//etc/hosts" the relative part is itself absolute and operator/ drops root; the prefix
    // check below then refuses the file. A missing file fails here, since canonical needs an
    // existing path.
    auto file = std::filesystem::canonical(root / relative, error);
    if (error || !std::filesystem::is_regular_file(file, error))
        return {};
    // A link inside the folder must not lead out of it.
    auto [rootEnd, fileIt] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
    // Whole components are compared, so /app/dist does not match /app/dist-old/x.js. The file is
    // inside when root's components were all used up.
    if (rootEnd != root.end())
        return {};
    return file;
}

void EditorSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job)
{
    if (job->requestMethod() != "GET") {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    QUrl url = job->requestUrl();
    auto file = resolve(folder_, url.path(QUrl::FullyDecoded).toStdString());
    const char* type = file.empty() ? "" : mimeType(file);
    if (file.empty() || !*type) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    QFile input(QString::fromStdString(file.string()));
    if (!input.open(QIODevice::ReadOnly)) {
        job->fail(QWebEngineUrlRequestJob::RequestFailed);
        return;
    }
    // The engine reads the reply after this function has returned, so the buffer belongs to the
    // job and is freed with it.
    auto* buffer = new QBuffer(job);
    buffer->setData(input.readAll());
    buffer->open(QIODevice::ReadOnly);
    job->reply(type, buffer);
}

}
