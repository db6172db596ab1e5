/*
 * Runs one pack build from arguments to written file. The arguments, source and output are checked
 * first, then the key is fetched, the source converted and the result sealed and written; a
 * failure at one step throws before the next begins. The converter reports through a callback,
 * which puts progress on standard output and failures on standard error. The output is not written
 * until the whole conversion has succeeded.
 */
#include "CLI.h"

#include <TNElement/Pack.h>
#include <TNElement/PackKey.h>
#include <TNElement/TNDevConverter.h>
#include <TNElement/TNDevError.h>
#include <TNElement/TNDevPack.h>

#include <Platform/FileWrapper.h>
#include <Platform/URL.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <unistd.h>

namespace ZelvoCLI {

namespace fs = std::filesystem;

namespace {

// write may take only part of the text or be interrupted by a signal, so it is repeated until
// nothing is left. Other errors drop the rest of the line silently, and the build goes on.
void writeLine(int fd, const std::string& line)
{
    std::string text = line + "\n";
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        data += written;
        left -= std::size_t(written);
    }
}

/// The path made absolute, with links resolved as far as the path exists.
fs::path resolved(const std::string& path)
{
    return fs::weakly_canonical(fs::absolute(path));
}

// Compares whole path elements, so "/a/src2" is not within "/a/src". A path is within itself. Both
// paths must already be resolved, or links and ".." would give a wrong answer.
bool isWithin(const fs::path& inner, const fs::path& outer)
{
    auto [end, rest] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    return end == outer.end();
}

/// The output must not be, hold or lie inside the source, and may replace only a pack.
void checkOutput(const std::string& outputPath, const fs::path& source)
{
    if (outputPath.empty())
        throw CLIError::refusedOutput(outputPath, "the path is empty");
    auto output = resolved(outputPath);
    // This also catches the output being the source itself, which leaves the next check only paths
    // strictly inside it.
    if (isWithin(source, output))
        throw CLIError::refusedOutput(outputPath, "it is the source pack or a folder that contains it");
    if (isWithin(output, source))
        throw CLIError::refusedOutput(outputPath, "it lies inside the source pack");
    std::error_code error;
    // Looks at the path as typed and does not follow a link in its last element, so a link there
    // is refused even if it leads to a pack. Nothing there at all is fine; a folder must hold a
    // regular file "packInfo".
    auto status = fs::symlink_status(outputPath, error);
    if (fs::exists(status)) {
        if (!fs::is_directory(status) || !fs::is_regular_file(fs::symlink_status(fs::path(outputPath) / "packInfo", error)))
            throw CLIError::refusedOutput(outputPath, "an item that is not a pack is there");
    }
}

std::string title(const TNElement::TNDev::Converter::Component& component)
{
    return component.element ? TNElement::TNDev::Converter::title(*component.element) : std::string("Unknown");
}

// The payload's type depends on the kind: a pack for packFailed, a component for the others. A
// payload that does not match is ignored.
void reportProgress(TNElement::TNDev::Converter::CallbackType kind, const TNElement::TNDev::Converter::Payload& payload)
{
    using Kind = TNElement::TNDev::Converter::CallbackType;
    using Component = TNElement::TNDev::Converter::Component;
    if (kind == Kind::packFailed) {
        const auto* entry = std::get_if<std::shared_ptr<TNElement::TNDev::Pack>>(&payload);
        if (!entry || !*entry)
            return;
        writeError("  ✗ Pack loading/conversion failed for: " + (*entry)->packName.value().value_or("Unknown"));
        if ((*entry)->isMissing()) {
            auto url = (*entry)->url();
            writeError("     Pack file is missing at: " + (url ? url->path() : std::string("unknown")));
        }
        return;
    }
    const auto* component = std::get_if<Component>(&payload);
    if (!component)
        return;
    switch (kind) {
    case Kind::addComponent:
        writeOut("  • Converting component: " + title(*component));
        break;
    case Kind::componentCompleted:
        writeOut("    ✓ " + title(*component));
        break;
    case Kind::componentFailed:
        writeError("    ✗ " + title(*component) + ": " + TNElement::elementErrorDescription(component->error));
        break;
    // Handled above; listed so that the switch names each kind.
    case Kind::packFailed:
        break;
    }
}

}

void writeOut(const std::string& line)
{
    writeLine(STDOUT_FILENO, line);
}

void writeError(const std::string& line)
{
    writeLine(STDERR_FILENO, line);
}

void runBuild(const std::vector<std::string>& arguments)
{
    auto parsed = parseArguments(arguments);
    if (!parsed) {
        writeError("Usage: ZelvoCLI --build-pack <devpack-path> --output <output-path> [--build <number>]");
        throw CLIError::missingArgument("--build-pack or --output");
    }
    std::error_code error;
    auto sourcePath = fs::absolute(parsed->devPackPath, error);
    // Existence is all that is asked here: a plain file passes and fails later in the conversion.
    if (error || parsed->devPackPath.empty() || !fs::exists(sourcePath, error))
        throw CLIError::invalidPath(parsed->devPackPath);
    // Stands before the first progress line and the key lookup, so a refused output leaves
    // standard output empty.
    checkOutput(parsed->outputPath, resolved(parsed->devPackPath));
    auto key = TNElement::packKey();

    auto sourceURL = Platform::URL::fileURL(sourcePath.lexically_normal());
    writeOut("Building pack from: " + sourceURL.lastPathComponent());
    auto entry = TNElement::TNDev::Pack::make(sourceURL);
    if (!entry->url()) {
        writeError("✗ Cannot access pack at: " + sourceURL.path());
        throw CLIError::invalidPath(parsed->devPackPath);
    }
    auto build = parsed->build.value_or(1);
    writeOut("Build number: " + std::to_string(build));

    TNElement::TNDev::Converter converter;
    converter.setCallback(reportProgress);
    auto result = converter.exportPack(entry, build, key);
    // The callback has already printed which component failed, so the error itself stays general.
    if (!result.pack)
        throw CLIError::conversionFailed();

    writeOut("Writing pack to: " + parsed->outputPath);
    std::shared_ptr<Platform::FileWrapper> wrapper;
    try {
        // Failures while sealing the pack are reported as write failures too, though nothing has
        // reached the disk yet.
        wrapper = result.pack->makeFileWrapper(TNElement::Sealing::sealed);
    } catch (const std::exception& failure) {
        throw CLIError::writeFailed(failure.what());
    }
    // Written beside the old pack and exchanged with it, so a failed write leaves the old pack as it was.
    try {
        wrapper->write(fs::absolute(parsed->outputPath));
    } catch (const std::exception& failure) {
        throw CLIError::writeFailed(failure.what());
    }
}

}
