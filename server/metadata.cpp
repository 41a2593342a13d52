#include "metadata.h"

#include <fstream>

#include <nlohmann/json.hpp>

namespace yrserve {

bool read_metadata(const std::string &dict_path, Metadata &out)
{
    std::size_t slash = dict_path.rfind('/'), dot = dict_path.rfind('.');
    bool extension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    std::ifstream in((extension ? dict_path.substr(0, dot) : dict_path) + ".meta.json");
    if (!in)
        return false;
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (!j.is_object())
        return false;
    auto text = [&](const char *key) {
        auto it = j.find(key);
        return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    out.name = text("name");
    out.description = text("description");
    out.url = text("url");
    out.licence = text("licence");
    out.format = text("format");
    auto entries = j.find("entries");
    out.entries = entries != j.end() && entries->is_number_integer() ? entries->get<long long>() : -1;
    return true;
}

} // namespace yrserve
