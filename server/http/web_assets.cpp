/*
 * Looks a request path up in the table of embedded files by exact, case-sensitive comparison, one
 * entry after the other.
 */
#include "web_assets.h"

// Made by the build from web/* (cmake/embed_web.cmake).
extern const WebAsset webAssets[];
extern const std::size_t webAssetCount;

const WebAsset *find_web_asset(std::string_view path)
{
    if (path == "/")
        path = "/index.html";
    for (std::size_t i = 0; i < webAssetCount; ++i)
        if (path == webAssets[i].path)
            return &webAssets[i];
    return nullptr;
}
