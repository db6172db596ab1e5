#pragma once

#include <Platform/URL.h>

// The application's temporary folders. The default folder is "com.dizadivevazezor.tavrinzelvo" inside a
// private per-user folder: $XDG_RUNTIME_DIR when set, else "zelvo-<user id>" in the system's temporary
// folder, made with mode 0700 and refused when another user owns it or others may enter it (the shared
// temporary folder is writable by everyone, so a fixed name there could be taken over).
namespace TNZelvoExtensions {

/// The application's temporary folder (a folder URL). Made on first read when it is missing; a failure
/// is not reported here (see `makeApplicationTempDir`).
Platform::URL applicationTempDir();
/// Replaces the folder for all later readers (it is then used as given, without the ownership checks).
void setApplicationTempDir(Platform::URL url);
/// Makes the application's temporary folder (and its private parent) when missing and gives it. Throws
/// std::filesystem::filesystem_error when it cannot be made or its private parent is not safe.
Platform::URL makeApplicationTempDir();
/// The same folder as `applicationTempDir`, made again on every read.
Platform::URL editorDir();
/// A new file name in the application's temporary folder: an upper-case random UUID. Nothing is created.
Platform::URL tempFile();

}
