// The page's files (HTML, CSS, JavaScript, the vendored grid library),
// built into the tool (EmbedPage.cmake writes their bytes), so that the
// page needs nothing from the network or the install tree.
//
// Constant data; any thread.
#pragma once

#include <cstddef>
#include <string_view>

namespace tovrel::cli {

struct PageAsset {
    std::string_view path;  // "/index.html", "/vendor/tabulator.min.js"
    std::string_view type;  // the Content-Type
    std::string_view bytes;
};

class PageAssets {
public:
    // The file at the path ("/" is the page); null for any other path.
    static const PageAsset* Find(std::string_view path);
};

}  // namespace tovrel::cli
