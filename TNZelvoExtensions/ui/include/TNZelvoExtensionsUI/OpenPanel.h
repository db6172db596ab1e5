#pragma once

#include "Platform/URL.h"

#include <QString>

#include <functional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

class QFileDialog;
class QWidget;

namespace TNZelvoExtensionsUI {

/// Why an open panel gave no file: cancelled, or closed without a choice. Domain empty, code 0.
class OpenPanelError : public std::runtime_error {
public:
    OpenPanelError() : std::runtime_error("Failed to get file location") { }
    const char* domain() const { return ""; }
    int code() const { return 0; }
};

using OpenFileResult = std::variant<Platform::URL, OpenPanelError>;
using OpenFileCompletion = std::function<void(const OpenFileResult&)>;

/// Opens a file dialog without blocking the caller. `completion` runs exactly once: with the URL of the
/// chosen file, or with OpenPanelError when the dialog is cancelled, closed without a file or destroyed
/// unfinished. `mimeTypes` limit the files offered ("image/png", or a family such as "image/*"); an empty list
/// offers every file. The dialog deletes itself when closed; it is returned for the caller to place or drive.
QFileDialog* openFile(QWidget* parent, const std::vector<std::string>& mimeTypes, OpenFileCompletion completion);
/// openFile for images, videos and MPEG-4 movies.
QFileDialog* openImageVideo(QWidget* parent, OpenFileCompletion completion);

/// The dialog's name filter for these MIME types: their file-name patterns, or empty for every file.
QString fileDialogNameFilter(const std::vector<std::string>& mimeTypes);

}
