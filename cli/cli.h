// The subcommands of the yrdic command line.
#ifndef YRDIC_CLI_H
#define YRDIC_CLI_H

int cmd_index(int argc, char **argv);
int cmd_lookup(int argc, char **argv);
int cmd_sort(int argc, char **argv);
int cmd_convert(int argc, char **argv);
int cmd_serve(int argc, char **argv);

#endif
