// Records the look-ups that the strategy and the inflection rules make, and
// answers them from a list instead of a dictionary.
#ifndef YRDIC_TESTS_LOOKUP_STRATEGY_RECORDER_H
#define YRDIC_TESTS_LOOKUP_STRATEGY_RECORDER_H

#include <cstring>
#include <string>
#include <vector>

#include "engine.h"
#include "lookup/lookup_hook.h"
#include "readdic.h"

namespace recorder {

// A candidate that the pretend dictionary answers. With a definition, the
// entry "■word → definition\n" is appended to the result text, as the
// scanner would, and counted in dic_default_engine()->lookup.entryCount. mode -1 answers in
// both modes.
struct Hit {
    Hit(std::string w, std::string d = "", int r = 1, int m = -1)
        : word(std::move(w)), definition(std::move(d)), result(r), mode(m)
    {
    }
    std::string word;
    std::string definition;
    int result;
    int mode;
};

class LookupRecorder {
public:
    explicit LookupRecorder(std::vector<Hit> hits = std::vector<Hit>()) : hits_(std::move(hits))
    {
        active() = this;
        dic_default_engine()->lookupHook = &LookupRecorder::hook;
    }
    ~LookupRecorder()
    {
        dic_default_engine()->lookupHook = nullptr;
        active() = nullptr;
    }
    LookupRecorder(const LookupRecorder &) = delete;
    LookupRecorder &operator=(const LookupRecorder &) = delete;

    // "word/mode" of every look-up, in order, separated by spaces.
    std::string sequence() const
    {
        std::string out;
        for (const std::string &call : calls)
            out += (out.empty() ? "" : " ") + call;
        return out;
    }

    std::vector<std::string> calls;
    std::vector<int> entryCountSeen; // dic_default_engine()->lookup.entryCount as each look-up began
    std::vector<int> maxEntriesSeen;

private:
    static LookupRecorder *&active()
    {
        static LookupRecorder *recorder = nullptr;
        return recorder;
    }

    static int hook(DicLookupCall *call, const DicIndexImage *, const char *word, const char *, int mode)
    {
        LookupRecorder *self = active();
        self->calls.push_back(std::string(word) + "/" + std::to_string(mode));
        self->entryCountSeen.push_back(call->entryCount);
        self->maxEntriesSeen.push_back(call->maxEntries);
        for (const Hit &hit : self->hits_) {
            if (hit.word != word || (hit.mode != -1 && hit.mode != mode))
                continue;
            if (!hit.definition.empty() && call->resultText) {
                std::string entry = "\x81\xA1" + hit.word + " \x81\xA8 " + hit.definition + "\n"; // "■", " → "
                std::strcat(call->resultText, entry.c_str());
                call->entryCount++;
            }
            return hit.result;
        }
        return 0;
    }

    std::vector<Hit> hits_;
};

} // namespace recorder

#endif
