// The Python module yrdic: engines over the engine API, for scripts,
// notebooks and flash-card tools.
//
//   import yrdic
//   records = yrdic.Engine().add("eiwa.txt").lookup("went")
//   records[0]["headword"], records[0]["definition"]   # 'went', 'goの過去'
//
// Records are dicts with the fields of `yrdic lookup --json`'s entries.
#include <memory>
#include <string>
#include <vector>

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "lookup_output.h"
#include "yrdic_engine.h"
#include "yrdic_version.h"

namespace py = pybind11;

namespace {

// A failure of the engine: its message, with the code and errno as attributes.
PyObject *errorType = nullptr;

[[noreturn]] void raise(yrdic_engine *engine, int code)
{
    const std::string text = *yrdic_message(engine) ? yrdic_message(engine) : yrdic_code_name(code);
    py::object error = py::reinterpret_borrow<py::object>(errorType)(text);
    error.attr("code") = code;
    error.attr("code_name") = yrdic_code_name(code);
    error.attr("errno") = yrdic_syserr(engine);
    PyErr_SetObject(errorType, error.ptr());
    throw py::error_already_set();
}

int mode_of(const std::string &name)
{
    if (name == "full")
        return YRDIC_FULL;
    if (name == "classic")
        return YRDIC_CLASSIC;
    if (name == "exact")
        return YRDIC_EXACT;
    if (name == "prefix")
        return YRDIC_PREFIX;
    throw py::value_error("mode is full, classic, exact or prefix, not '" + name + "'");
}

class Engine {
public:
    explicit Engine(bool english)
        : engine_(yrdic_open(YRDIC_UTF8 | (english ? YRDIC_ENGLISH : 0)), yrdic_close)
    {
        if (!engine_)
            throw std::bad_alloc();
    }

    // Adds a dictionary (its index built first when missing or out of date,
    // unless build is false); the engine itself, so that calls chain.
    Engine &add(const std::string &path, const std::string &type, bool inflect, bool build, const std::string &name)
    {
        if (type.size() > 1 || (type.size() == 1 && std::string("EFPSTefpst").find(type[0]) == std::string::npos))
            throw py::value_error("type is one of E F P S T, or empty for the index's own");
        // Without a type the index's own is taken, and a missing index is built
        // as type E, as yrdic index builds one.
        const int dictType = type.empty() ? 0 : type[0] & ~0x20;
        const unsigned flags = inflect ? YRDIC_INFLECT : 0;
        int code = yrdic_add(engine_.get(), path.c_str(), dictType, flags | (build && dictType ? YRDIC_BUILD : 0));
        if (code == YRDIC_INDEX_MISSING && build && !dictType)
            code = yrdic_add(engine_.get(), path.c_str(), 'E', flags | YRDIC_BUILD);
        if (code != YRDIC_OK)
            raise(engine_.get(), code);
        names_.push_back(name.empty() ? path : name);
        return *this;
    }

    py::list lookup(const std::string &word, const std::string &mode, const std::string &following, bool phrases,
                    bool prefix, bool inflect, int max)
    {
        yrdic_options options = {};
        options.following = following.c_str();
        options.matchPhrases = phrases;
        options.prefixFallback = prefix;
        options.noInflect = !inflect;
        options.maxEntries = max;
        options.mode = mode_of(mode);
        const yrdic_record *records = nullptr;
        int count = 0;
        const int code = yrdic_lookup(engine_.get(), word.c_str(), &options, &records, &count);
        if (code != YRDIC_OK && code != YRDIC_NOT_FOUND)
            raise(engine_.get(), code);
        // The entries of --json's document, as Python objects.
        const std::string line = lookup_output::json_line(word, records, count, yrdic_cuts(engine_.get()), names_);
        return py::module_::import("json").attr("loads")(line)["entries"];
    }

    // The text of the latest look-up, as yrdic lookup prints it.
    std::string text() const { return yrdic_text(engine_.get()); }

    const std::vector<std::string> &dictionaries() const { return names_; }

private:
    std::unique_ptr<yrdic_engine, void (*)(yrdic_engine *)> engine_;
    std::vector<std::string> names_;
};

} // namespace

PYBIND11_MODULE(yrdic, module)
{
    module.doc() = "Dictionary look-up over plain-text Shift-JIS dictionaries (the yrdic engine).";
    module.attr("__version__") = YRDIC_VERSION_TEXT;
    errorType = PyErr_NewExceptionWithDoc("yrdic.Error",
                                          "A dictionary or index that cannot be used (code, code_name, errno).",
                                          PyExc_OSError, nullptr);
    module.attr("Error") = py::handle(errorType);

    py::class_<Engine>(module, "Engine",
                       "Dictionaries and their indexes; one thread at a time per engine. Messages are English "
                       "unless english=False.")
        .def(py::init<bool>(), py::arg("english") = true)
        .def("add", &Engine::add, py::arg("path"), py::arg("type") = "", py::arg("inflect") = true,
             py::arg("build") = true, py::arg("name") = "", py::return_value_policy::reference_internal,
             "Adds the dictionary at path (type E F P S T; empty: the type its index records, E when it has "
             "none) and returns the engine. A missing index (and with a type an out-of-date one) is built "
             "first unless build=False. name is the database the records name (default: the path).")
        .def("lookup", &Engine::lookup, py::arg("word"), py::arg("mode") = "full", py::arg("following") = "",
             py::arg("phrases") = false, py::arg("prefix") = false, py::arg("inflect") = true,
             py::arg("max") = 100,
             "Looks word up in every dictionary added; a list of dicts with the fields of yrdic lookup --json: "
             "database, dict, headword, definition, kind, candidate, reached, rule, cut. mode is full, classic, "
             "exact or prefix.")
        .def("text", &Engine::text, "The latest look-up's text, as yrdic lookup prints it.")
        .def_property_readonly("dictionaries", &Engine::dictionaries, "The databases added, in order.");
}
