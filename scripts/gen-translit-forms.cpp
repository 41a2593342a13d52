// Writes the C++ source of translit_form (wstr/translit_forms.h): what ICU's
// transforms give each single character that they change, from the ICU this
// build links, so that a conversion asks the table instead of making the
// transforms (milliseconds each) for characters taken one at a time.
//
// Usage: gen-translit-forms OUTPUT.cpp
#include <stdio.h>

#include <memory>
#include <string>
#include <vector>

#include <unicode/translit.h>
#include <unicode/uclean.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>

namespace {

// In the order of TranslitRule.
const char *const kRules[] = {"IPA-XSampa", "Latin-ASCII", "NFKD; [:Mn:] Remove; NFC", "Traditional-Simplified"};

struct Form {
    unsigned key; // rule << 21 | character
    std::string text;
};

// text as the body of a C string literal: printable ASCII as it is, every
// other byte in octal (which, unlike \x, never runs into the next character).
std::string literal(const std::string &text)
{
    std::string out;
    for (unsigned char b : text) {
        if (b == '"' || b == '\\' || b == '?') {
            out += '\\';
            out += (char)b;
        } else if (b >= 0x20 && b < 0x7F) {
            out += (char)b;
        } else {
            char esc[8];
            snprintf(esc, sizeof esc, "\\%03o", b);
            out += esc;
        }
    }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: %s OUTPUT.cpp\n", argv[0]);
        return 2;
    }
    std::vector<Form> forms;
    for (unsigned rule = 0; rule < sizeof kRules / sizeof kRules[0]; rule++) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> t(icu::Transliterator::createInstance(kRules[rule], UTRANS_FORWARD, status));
        // A transform that cannot be made gives no forms, as at run time.
        if (U_FAILURE(status) || !t) {
            fprintf(stderr, "%s: ICU has no transform %s\n", argv[0], kRules[rule]);
            continue;
        }
        // Every scalar value: a transform's source set need not name the
        // characters that its normalization steps change.
        for (UChar32 c = 0; c <= 0x10FFFF; c++) {
            if (U_IS_SURROGATE(c))
                continue;
            icu::UnicodeString s(c);
            t->transliterate(s);
            if (s.length() == U16_LENGTH(c) && s.char32At(0) == c)
                continue;
            std::string text;
            s.toUTF8String(text);
            forms.push_back({rule << 21 | (unsigned)c, text});
        }
    }
    FILE *out = fopen(argv[1], "w");
    if (!out) {
        perror(argv[1]);
        return 1;
    }
    fprintf(out, "// Written by scripts/gen-translit-forms.cpp from ICU %s; not to be edited.\n", U_ICU_VERSION);
    fprintf(out, "#include \"translit_forms.h\"\n\n#include <stdint.h>\n\n#include <algorithm>\n\nnamespace {\n\n");
    fprintf(out, "// By rule << 21 | character, ascending.\nconst uint32_t kKeys[] = {\n");
    for (const Form &f : forms)
        fprintf(out, "0x%X,\n", f.key);
    fprintf(out, "};\n\n// Each form's offset in kText, where it ends with a NUL.\nconst uint32_t kAt[] = {\n");
    size_t at = 0;
    for (const Form &f : forms) {
        fprintf(out, "%zu,\n", at);
        at += f.text.size() + 1;
    }
    fprintf(out, "};\n\nconst char kText[] =\n");
    for (const Form &f : forms)
        fprintf(out, "\"%s\\0\"\n", literal(f.text).c_str());
    fprintf(out, ";\n\n} // namespace\n\n");
    fprintf(out, "const char *translit_form(TranslitRule rule, long c)\n{\n"
                 "    const uint32_t key = (uint32_t)rule << 21 | (uint32_t)c;\n"
                 "    const uint32_t *end = kKeys + sizeof kKeys / sizeof kKeys[0];\n"
                 "    const uint32_t *it = std::lower_bound(kKeys, end, key);\n"
                 "    return it != end && *it == key ? kText + kAt[it - kKeys] : nullptr;\n}\n");
    if (fclose(out) != 0) {
        perror(argv[1]);
        return 1;
    }
    u_cleanup();
    return 0;
}
