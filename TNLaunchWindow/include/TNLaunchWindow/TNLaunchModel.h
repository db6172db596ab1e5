#pragma once

#include <Platform/ObservableObject.h>
#include <Platform/Published.h>
#include <Platform/URL.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace TNLaunchWindow {

/// One recently opened project file. Shared; two documents are the same only when they are the same object,
/// so two entries with one URL are two rows.
class RecentDocument {
public:
    /// `name` is the URL's last path component without its last extension ("a.b.zelvo" gives "a.b").
    explicit RecentDocument(Platform::URL url);

    std::string name;
    Platform::URL url;
};

using RecentDocuments = std::vector<std::shared_ptr<RecentDocument>>;

/// What the host and the launch window share: the recent projects, whether the onboarding shows, and the
/// host's actions. The window opens, creates and closes nothing itself: an unset action does nothing. Used on
/// the main thread only.
class TNLaunchModel final : public Platform::ObservableObject {
public:
    TNLaunchModel();

    /// Absent and empty both mean no recent documents.
    Platform::Published<std::optional<RecentDocuments>> recentDocuments;
    Platform::Published<bool> showOnboarding;

    /// Opens the project at the URL; without one, creates a new project.
    std::function<void(std::optional<Platform::URL>)> loadProjectAtURL;
    std::function<void()> openOtherProject;
    std::function<void()> closeWindow;
    std::function<void()> showMarketPlace;

    /// One document per URL, in order: no de-duplication, no existence check; an empty list stays a list.
    void setRecentDocuments(const std::vector<Platform::URL>& urls);
};

}
