#pragma once
// The HTML pages carried in the program file (resource type 23, as Windows keeps HTML), served to
// the browser for "res" addresses of that one file.
#include <cstdint>
#include <string>
#include <vector>

constexpr char kHtmlResourceType[] = "#23";

// The page that url names, when it is a page of the program file at modulePath.
bool LoadLocalPage(const std::string& url, const std::string& modulePath,
                   std::vector<uint8_t>& html);
