// Help layout and usage errors of the subcommands.
#include "options.h"

#include "console.h"

#include <cstdio>
#include <memory>
#include <sstream>

namespace {

// The help as the command's own usage lines first, then what it does, the
// arguments and options, and the closing text.
class CommandFormatter : public CLI::Formatter {
public:
    explicit CommandFormatter(std::string usage) : usage_(std::move(usage)) {}

    // The unnamed parameter is the program name that CLI11 passes; it is not needed because usage_
    // already spells out the command.
    std::string make_help(const CLI::App *app, std::string, CLI::AppFormatMode mode) const override
    {
        std::stringstream out;
        out << usage_ << "\n" << make_description(app) << make_positionals(app)
            << make_groups(app, mode);
        const std::string footer = make_footer(app);
        if (!footer.empty())
            out << "\n" << footer;
        return out.str();
    }

    // The leading line break makes an empty line after the usage. Without a description nothing is
    // added, not even that line.
    std::string make_description(const CLI::App *app) const override
    {
        const std::string text = app->get_description();
        return text.empty() ? "" : "\n" + text + "\n";
    }

    std::string make_footer(const CLI::App *app) const override { return app->get_footer(); }

private:
    std::string usage_;
};

} // namespace

void describe_command(CLI::App &app, const std::string &usage, const std::string &footer)
{
    auto formatter = std::make_shared<CommandFormatter>(usage);
    formatter->column_width(22);
    app.formatter(formatter);
    app.footer(footer);
    app.set_help_flag("-h,--help", "show this help and exit");
}

int parse_command(CLI::App &app, int argc, char **argv)
{
    // CallForHelp is itself a ParseError, so it must be caught first; otherwise --help would be
    // reported as a usage error with status 2.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp &) {
        console::write(stdout, app.help());
        return 0;
    } catch (const CLI::ParseError &error) {
        return usage_error(app, error.what());
    }
    return -1;
}

// The name is the one given to the CLI::App constructor, such as "sort", and appears in both
// lines. console::print converts the message to the encoding of the user's console.
int usage_error(const CLI::App &app, const std::string &text)
{
    const std::string &name = app.get_name();
    console::print(stderr, "yrdic %s: %s\nRun 'yrdic %s --help' for the options.\n", name.c_str(),
                   text.c_str(), name.c_str());
    return 2;
}
