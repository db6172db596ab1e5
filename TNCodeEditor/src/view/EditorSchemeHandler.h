#pragma once

#include <QWebEngineUrlSchemeHandler>

#include <filesystem>

namespace TNCodeEditor {

/// Serves the editor page's folder and nothing else: GET only, no "..", no links leading out of the folder,
/// and only the file kinds the page is made of, each with its fixed MIME type.
class EditorSchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    EditorSchemeHandler(std::filesystem::path folder, QObject* parent = nullptr);

    void requestStarted(QWebEngineUrlRequestJob* job) override;

    /// The file a URL path names inside the folder, or empty when it names none the page may read.
    static std::filesystem::path resolve(const std::filesystem::path& folder, const std::string& urlPath);
    /// The MIME type of a page file by its extension; empty for kinds the page does not have.
    static const char* mimeType(const std::filesystem::path& file);

private:
    std::filesystem::path folder_;
};

}
