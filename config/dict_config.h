// The dictionaries' config file, shared by `yrdic serve --config` and the
// user's own config of `yrdic lookup`, `list`, `add` and `remove`:
//
//   # a comment; so is a line that begins with ;
//   [eiwa]
//   path = /srv/dict/eiwa.txt     (relative paths are relative to the file)
//   type = E                      (E F P S T; default E)
//   description = English-Japanese   (default: the name)
//   inflect = yes                 (yes or no; default yes)
#ifndef YRDIC_CONFIG_DICT_CONFIG_H
#define YRDIC_CONFIG_DICT_CONFIG_H

#include <string>
#include <vector>

namespace yrconfig {

// One [NAME] section.
struct Section {
    std::string name;
    std::string path;        // made absolute against the file's folder when read
    char type = 'E';
    std::string description; // the name when the section gives none
    bool inflect = true;
};

// A name that a DICT client can send unquoted and that stands for no set of
// databases ("*", "!"): no spaces, quotes, backslashes or control characters.
bool valid_name(const std::string &name);

// One of "E" "F" "P" "S" "T".
bool valid_type(const std::string &type);

// Reads the sections of file and appends them to out. False with the reason
// in error: "cannot read the config file FILE: REASON" or "FILE:LINE: reason".
bool read_config(const std::string &file, std::vector<Section> &out, std::string &error);

// The user's config file: $XDG_CONFIG_HOME/yrdic/config, or
// $HOME/.config/yrdic/config when XDG_CONFIG_HOME is unset or not absolute;
// "" when neither variable helps.
std::string user_config_path();

// text with the section name (its header and settings, up to the next
// section or a comment line that begins the next one) taken out; text
// itself when it has no such section.
std::string without_section(const std::string &text, const std::string &name);

// The lines of section, for appending to a config file.
std::string section_text(const Section &section);

// Replaces file with text (its folder made when missing) through a
// temporary file beside it. False with "FILE: REASON" in error.
bool write_config(const std::string &file, const std::string &text, std::string &error);

} // namespace yrconfig

#endif
