// The subcommands of the yrdic command line.
#ifndef YRDIC_CLI_H
#define YRDIC_CLI_H

#include <string>

int cmd_index(int argc, char **argv);

// yrdic index's build of dict's index at index with its messages, progress,
// build log and signals, giving its exit status. With text, the text read
// is text, a temporary file to be renamed to dict, and the index is written
// at textIndex, to be renamed to index (yrdic_build_as); the messages name
// dict and index.
int build_index_file(const std::string &dict, const std::string &index, int type, const std::string &text = "",
                     const std::string &textIndex = "");

// The index that yrdic index writes for dict: its name with the extension
// .YRI beside it; "" when that does not fit.
std::string index_path_for(const std::string &dict);
int cmd_lookup(int argc, char **argv);
int cmd_sort(int argc, char **argv);
int cmd_convert(int argc, char **argv);
int cmd_serve(int argc, char **argv);
int cmd_list(int argc, char **argv);
int cmd_add(int argc, char **argv);
int cmd_remove(int argc, char **argv);

// Adds the dictionary path to the user's config under name, of type (as the
// index found says, unless typeGiven), and builds its index when it is
// missing, out of date or of another type; prints what it did. The exit
// status: 0 added, 2 not (after a message).
int add_dictionary(const std::string &name, const std::string &path, int type, bool typeGiven);

// True when name can be added to the user's config (well formed, not in
// use, the config readable); false after a message saying why not.
bool name_available(const std::string &name);

#endif
