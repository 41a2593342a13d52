// The reader page's files (web/), built into the program.
#ifndef YRDIC_WEB_ASSETS_H
#define YRDIC_WEB_ASSETS_H

#include <cstddef>
#include <string_view>

struct WebAsset {
    const char *path;        // as requested: "/index.html", "/reader.js"
    const char *contentType; // with its charset
    const unsigned char *data;
    std::size_t size;
};

// The file served at path ("/" is the page itself), or null. Only these
// built-in files are ever served; no request reaches the file system.
const WebAsset *find_web_asset(std::string_view path);

#endif
