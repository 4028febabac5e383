/*
 * Looks a path up in the embedded asset table by exact match, one entry after another, with "/"
 * standing for "/index.html".
 */
#include "PageAssets.h"

namespace tovrel::cli {

// Written by EmbedPage.cmake.
extern const PageAsset kPageAssets[];
extern const size_t kPageAssetCount;

const PageAsset* PageAssets::Find(std::string_view path) {
    if (path == "/")
        path = "/index.html";
    for (size_t i = 0; i < kPageAssetCount; ++i)
        if (kPageAssets[i].path == path)
            return &kPageAssets[i];
    return nullptr;
}

}  // namespace tovrel::cli
