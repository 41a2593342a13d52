// What a converted dictionary says of itself: the file that yrdic convert
// writes beside it (NAME.meta.json), read for SHOW INFO.
#ifndef YRDIC_SERVER_METADATA_H
#define YRDIC_SERVER_METADATA_H

#include <string>

namespace yrserve {

struct Metadata {
    std::string name, description, url, licence, format; // "" where not given
    long long entries = -1;                               // -1: not given
};

// The metadata beside the dictionary at dict_path (its name with the extension
// .meta.json); false when there is none or it is not such a JSON object.
bool read_metadata(const std::string &dict_path, Metadata &out);

} // namespace yrserve

#endif
