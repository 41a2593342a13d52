#include "posix_regex.h"

#include <cstring>
#include <vector>

namespace yrserve {

namespace {

bool digit(char c)
{
    return c >= '0' && c <= '9';
}

// The length of an interval's body "n}", "n,}" or "n,m}" at p (after its
// opening brace; close is the closing text, "}" or "\\}"), or 0 when there is none.
std::size_t interval_at(std::string_view p, std::string_view close)
{
    std::size_t i = 0;
    while (i < p.size() && digit(p[i]))
        i++;
    if (i == 0)
        return 0;
    if (i < p.size() && p[i] == ',') {
        i++;
        while (i < p.size() && digit(p[i]))
            i++;
    }
    return p.substr(i, close.size()) == close ? i + close.size() : 0;
}

class Translator {
public:
    Translator(std::string_view pattern, bool extended, bool fold, std::string &out)
        : p_(pattern), extended_(extended), fold_(fold), out_(out)
    {
    }

    bool run(std::string &error)
    {
        out_.clear();
        while (i_ < p_.size()) {
            char c = p_[i_++];
            bool ok = extended_ ? extended(c) : basic(c);
            if (!ok) {
                error = error_;
                return false;
            }
        }
        return true;
    }

private:
    // An atom begins at out_'s end: what a repetition after it applies to.
    void atom_begins()
    {
        atom_ = out_.size();
        repeated_ = false;
        start_ = false;
    }

    char lowered(char c) const { return fold_ && c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

    void literal(char c)
    {
        atom_begins();
        if (std::strchr("\\.+*?()|[]{}^$", c))
            out_ += '\\';
        out_ += c;
    }

    // A character that may begin a UTF-8 sequence: its continuation bytes go with it.
    void character(char c)
    {
        atom_begins();
        c = lowered(c);
        if (std::strchr("\\.+*?()|[]{}^$", c))
            out_ += '\\';
        out_ += c;
        while (i_ < p_.size() && (static_cast<unsigned char>(p_[i_]) & 0xC0) == 0x80)
            out_ += p_[i_++];
    }

    // A repetition operator (text) after the atom: taken literally where nothing
    // precedes it to repeat; grouped with the atom when that was repeated already.
    void repeat(const std::string &text)
    {
        if (start_ || atom_ == std::string::npos) {
            atom_begins();
            if (text.size() == 1)
                out_ += '\\';
            else
                out_ += "\\{"; // an interval with nothing before it: its brace is literal
            out_ += text.size() == 1 ? text : text.substr(1);
            return;
        }
        if (repeated_) {
            out_.insert(atom_, "(?:");
            out_ += ')';
        }
        out_ += text;
        repeated_ = true;
    }

    void open_group()
    {
        groups_.push_back(out_.size());
        out_ += '(';
        atom_ = std::string::npos;
        start_ = true;
    }

    bool close_group()
    {
        if (groups_.empty()) {
            if (extended_) {
                out_ += ')'; // RE2 names the unmatched parenthesis
                return true;
            }
            error_ = "unmatched \\)";
            return false;
        }
        out_ += ')';
        atom_ = groups_.back();
        groups_.pop_back();
        repeated_ = false;
        start_ = false;
        return true;
    }

    void alternative()
    {
        out_ += '|';
        atom_ = std::string::npos;
        start_ = true;
    }

    void anchor(char c)
    {
        out_ += c;
        atom_ = std::string::npos;
        start_ = c == '^';
    }

    // The escapes that both syntaxes share, after the backslash: GNU's word and
    // space classes and boundaries, back-references refused, the rest literal.
    bool escape(char c)
    {
        if (c >= '1' && c <= '9') {
            error_ = "back-references (\\" + std::string(1, c) + ") are not supported";
            return false;
        }
        switch (c) {
        case 'w': case 'W': case 's': case 'S':
            atom_begins();
            out_ += '\\';
            out_ += c;
            return true;
        case 'b': case 'B': case '<': case '>':
            // A word boundary: nothing to repeat after it.
            out_ += c == 'B' ? "\\B" : "\\b";
            atom_ = std::string::npos;
            start_ = false;
            return true;
        case '`':
            anchor('^');
            return true;
        case '\'':
            anchor('$');
            return true;
        default:
            character(c);
            return true;
        }
    }

    // A bracket expression, after its '['.
    bool bracket()
    {
        static const char *const classes[] = {"alnum", "alpha", "blank", "cntrl", "digit", "graph", "lower",
                                              "print", "punct", "space", "upper", "xdigit"};
        atom_begins();
        std::string set = "[";
        if (i_ < p_.size() && p_[i_] == '^')
            set += '^', i_++;
        bool first = true;
        for (;;) {
            if (i_ >= p_.size()) {
                error_ = "unmatched [";
                return false;
            }
            char c = p_[i_++];
            if (c == ']' && !first)
                break;
            first = false;
            if (c == '[' && i_ < p_.size() && (p_[i_] == ':' || p_[i_] == '=' || p_[i_] == '.')) {
                char kind = p_[i_];
                std::size_t end = p_.find(std::string{kind, ']'}, i_ + 1);
                if (end == std::string_view::npos) {
                    error_ = "unmatched [" + std::string(1, kind);
                    return false;
                }
                std::string_view name = p_.substr(i_ + 1, end - i_ - 1);
                i_ = end + 2;
                if (kind == ':') {
                    bool known = false;
                    for (const char *k : classes)
                        known = known || name == k;
                    if (!known) {
                        error_ = "unknown character class [:" + std::string(name) + ":]";
                        return false;
                    }
                    if (fold_ && (name == "upper" || name == "lower"))
                        name = "alpha";
                    set += "[:" + std::string(name) + ":]";
                    continue;
                }
                // A collating element or an equivalence class of one character is that character.
                std::size_t length = name.empty() ? 0 : 1;
                while (length < name.size() && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80)
                    length++;
                if (name.empty() || length != name.size()) {
                    error_ = "collating elements of several characters are not supported";
                    return false;
                }
                if (std::strchr("\\[]^-", name[0]))
                    set += '\\';
                set += lowered(name[0]);
                set += name.substr(1);
                continue;
            }
            if (c == '\\' || c == '[' || c == ']')
                set += '\\';
            set += lowered(c);
        }
        out_ += set + "]";
        return true;
    }

    bool extended(char c)
    {
        switch (c) {
        case '\\':
            if (i_ >= p_.size()) {
                error_ = "a trailing backslash";
                return false;
            }
            return escape(p_[i_++]);
        case '[':
            return bracket();
        case '(':
            open_group();
            return true;
        case ')':
            return close_group();
        case '|':
            alternative();
            return true;
        case '^': case '$':
            anchor(c);
            return true;
        case '*': case '+': case '?':
            repeat(std::string(1, c));
            return true;
        case '{': {
            std::size_t n = interval_at(p_.substr(i_), "}");
            if (n == 0) {
                literal('{');
                return true;
            }
            repeat("{" + std::string(p_.substr(i_, n)));
            i_ += n;
            return true;
        }
        case '.':
            atom_begins();
            out_ += '.';
            return true;
        default:
            character(c);
            return true;
        }
    }

    bool basic(char c)
    {
        switch (c) {
        case '\\': {
            if (i_ >= p_.size()) {
                error_ = "a trailing backslash";
                return false;
            }
            char e = p_[i_++];
            switch (e) {
            case '(':
                open_group();
                return true;
            case ')':
                return close_group();
            case '|':
                alternative();
                return true;
            case '+': case '?':
                repeat(std::string(1, e));
                return true;
            case '{': {
                std::size_t n = interval_at(p_.substr(i_), "\\}");
                if (n == 0) {
                    error_ = "a malformed \\{ interval \\}";
                    return false;
                }
                repeat("{" + std::string(p_.substr(i_, n - 2)) + "}");
                i_ += n;
                return true;
            }
            default:
                return escape(e);
            }
        }
        case '[':
            return bracket();
        case '^':
            if (start_ && atom_ == std::string::npos)
                anchor('^');
            else
                literal('^');
            return true;
        case '$': {
            std::string_view rest = p_.substr(i_);
            if (rest.empty() || rest.substr(0, 2) == "\\)" || rest.substr(0, 2) == "\\|")
                anchor('$');
            else
                literal('$');
            return true;
        }
        case '*':
            repeat("*");
            return true;
        case '.':
            atom_begins();
            out_ += '.';
            return true;
        default:
            character(c);
            return true;
        }
    }

    std::string_view p_;
    bool extended_;
    bool fold_;
    std::string &out_;
    std::size_t i_ = 0;
    std::size_t atom_ = std::string::npos; // where the latest atom begins; npos: none to repeat
    bool repeated_ = false;                // that atom has a repetition already
    bool start_ = true;                    // at the start of the pattern, a group or an alternative
    std::vector<std::size_t> groups_;      // where each open group begins
    std::string error_;
};

} // namespace

bool posix_to_re2(std::string_view pattern, bool extended, bool fold, std::string &out, std::string &error)
{
    return Translator(pattern, extended, fold, out).run(error);
}

} // namespace yrserve
