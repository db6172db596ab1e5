/*
 * Holds the launch window's recent documents, unset until setRecentDocuments replaces the whole
 * list in a single assignment.
 */
#include "TNLaunchWindow/TNLaunchModel.h"

namespace TNLaunchWindow {

// The name reads the parameter, so it must be initialized before url moves from it.
RecentDocument::RecentDocument(Platform::URL url)
    : name(url.deletingPathExtension().lastPathComponent())
    , url(std::move(url))
{
}

TNLaunchModel::TNLaunchModel()
    : recentDocuments(*this, std::nullopt)
    , showOnboarding(*this, true)
{
}

void TNLaunchModel::setRecentDocuments(const std::vector<Platform::URL>& urls)
{
    RecentDocuments documents;
    documents.reserve(urls.size());
    for (const auto& url : urls)
        documents.push_back(std::make_shared<RecentDocument>(url));
    recentDocuments = std::move(documents);
}

}
