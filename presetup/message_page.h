#pragma once
// The address of the maker's message page: fixed by the build (GLAVEN_MESSAGE_PAGE_URL), with the
// product version in its query. Tests and demos point it at another server with the environment
// variable GLAVEN_MESSAGE_SERVER ("http://127.0.0.1:8080"): its scheme, host and port replace the
// built ones, the path and the query stay.
#include <string>

constexpr char kMessageServerVariable[] = "GLAVEN_MESSAGE_SERVER";

// builtUrl and serverOverride given; an override that is no scheme://host[:port] is not used.
std::string MessagePageUrlFrom(const std::string& builtUrl, const std::string& serverOverride);

// The address for this process.
std::string MessagePageUrl();
