#pragma once

#include <string>

// Where the marketplace lives: a process-wide setting, safe from any thread.
namespace TNMarketplace {

/// The marketplace site's base, an https origin without a path ("https://example.com" or with a port). Read
/// first from ZELVO_MARKETPLACE_URL, else the product web site's base address. A value of another form is
/// kept as it is and makes every fetch fail with URLError badURL before anything is sent.
std::string marketplaceSiteURL();
/// Replaces the setting for every later fetch.
void setMarketplaceSiteURL(std::string url);

}
