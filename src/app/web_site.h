#pragma once

// The maker's web site, where the help pages live: built in, and replaceable (a mirror, a test
// server) by the environment variable KIVROFILE_UPDATE_SITE holding a scheme and a host, for
// example "https://mirror.example.org" or "http://127.0.0.1:8080".

#include <string>

inline constexpr const char* kBuiltInWebSite = "https://www.kivroware.com";

// The site's scheme and host (and port), without a trailing slash. A replacement that is not an
// http or https address with a host is ignored.
std::string WebSiteAddress();

// The address of a page of the site; path starts with "/".
std::string WebSitePage(const std::string& path);
