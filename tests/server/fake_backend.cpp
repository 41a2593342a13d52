#include "fake_backend.h"

#include <thread>

#include "query.h"
#include "registry.h"

namespace fake {

using namespace yrserve;

namespace {

// Changes ASCII capitals only. The bytes of a multi-byte UTF-8 character lie outside A to Z, so
// they pass through untouched.
std::string fold(std::string s, bool on)
{
    if (on)
        for (char &c : s)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
    return s;
}

class Backend : public yrserve::Backend {
public:
    explicit Backend(std::shared_ptr<Data> data) : data_(std::move(data)) {}

    Outcome lookup(const Database &db, const std::string &word, bool inflect, int max,
                   std::vector<Entry> &out) override
    {
        std::lock_guard<std::mutex> lock(data_->mutex);
        Outcome state = check(db.settings.path);
        if (state != Outcome::found)
            return state;
        // The reference stays valid because the lock is held until return. A path with no
        // dictionary gets an empty one here, so it ends as not_found.
        const auto &dict = data_->dicts[db.settings.path];
        bool folds = folds_case(db.settings.type);
        auto find = [&](const std::string &candidate) {
            bool hit = false;
            // max bounds the whole of out, not one call of find, so the redirect and the plural
            // share the limit with the first search.
            for (const auto &[headword, definition] : dict)
                if (fold(headword, folds) == fold(candidate, folds) && int(out.size()) < max) {
                    out.push_back(Entry{candidate, headword, definition});
                    hit = true;
                }
            return hit;
        };
        bool hit = find(word);
        if (inflect) {
            // Looking up "went" stores its own entry, then substr(8) of "past of go" gives "go",
            // whose entry follows. The break is needed because find grows the vector being walked;
            // it also limits a look-up to one redirect.
            for (std::size_t i = 0; i < out.size(); i++)
                if (out[i].definition.rfind("past of ", 0) == 0) {
                    find(out[i].definition.substr(8));
                    break;
                }
            // "dogs" misses and is retried as "dog". The size test keeps a lone "s" from becoming
            // an empty word. This runs after the redirect loop, so "wents" finds "went" but does
            // not go on to "go".
            if (!hit && word.size() > 1 && word.back() == 's')
                hit = find(word.substr(0, word.size() - 1));
        }
        return out.empty() ? Outcome::not_found : Outcome::found;
    }

    Outcome exact(const Database &db, const std::string &word, int max, std::vector<Entry> &out) override
    {
        std::lock_guard<std::mutex> lock(data_->mutex);
        Outcome state = check(db.settings.path);
        if (state != Outcome::found)
            return state;
        bool folds = folds_case(db.settings.type);
        for (const auto &[headword, definition] : data_->dicts[db.settings.path])
            if (fold(headword, folds) == fold(word, folds) && int(out.size()) < max)
                out.push_back(Entry{word, headword, definition});
        return out.empty() ? Outcome::not_found : Outcome::found;
    }

    // The longest headword that text begins with; no conjugations.
    Outcome longest(const Database &db, const std::string &text, int max, std::vector<Entry> &out,
                    std::size_t &matched) override
    {
        matched = 0;
        std::lock_guard<std::mutex> lock(data_->mutex);
        Outcome state = check(db.settings.path);
        if (state != Outcome::found)
            return state;
        bool folds = folds_case(db.settings.type);
        for (const auto &entry : data_->dicts[db.settings.path])
            if (entry.first.size() > matched && fold(text, folds).rfind(fold(entry.first, folds), 0) == 0)
                matched = entry.first.size();
        for (const auto &[headword, definition] : data_->dicts[db.settings.path])
            if (matched && headword.size() == matched && fold(text, folds).rfind(fold(headword, folds), 0) == 0 &&
                int(out.size()) < max)
                out.push_back(Entry{text.substr(0, matched), headword, definition});
        return out.empty() ? Outcome::not_found : Outcome::found;
    }

    Outcome list(const Database &db, const std::string &prefix, int max, std::vector<std::string> &out) override
    {
        std::unique_lock<std::mutex> lock(data_->mutex);
        if (data_->hold_listings) {
            data_->listings_waiting++;
            data_->changed.notify_all();
            data_->changed.wait(lock, [this] { return !data_->hold_listings; });
            data_->listings_waiting--;
        }
        Outcome state = check(db.settings.path);
        if (state != Outcome::found)
            return state;
        bool folds = folds_case(db.settings.type);
        for (const auto &entry : data_->dicts[db.settings.path])
            if (fold(entry.first, folds).rfind(fold(prefix, folds), 0) == 0 && int(out.size()) < max)
                out.push_back(entry.first);
        return out.empty() ? Outcome::not_found : Outcome::found;
    }

    Outcome each_headword(const Database &db, const std::function<bool(std::string_view)> &visit) override
    {
        // The walk runs over a copy so that visit is called without the mutex, which is not
        // recursive: a visitor may call the backend again. The views it receives point into this
        // copy and die with it.
        std::vector<std::pair<std::string, std::string>> dict;
        {
            std::lock_guard<std::mutex> lock(data_->mutex);
            Outcome state = check(db.settings.path);
            if (state != Outcome::found)
                return state;
            dict = data_->dicts[db.settings.path];
        }
        for (const auto &entry : dict)
            if (!visit(entry.first))
                break;
        return Outcome::found;
    }

    Outcome prepare(const DbSettings &settings, bool build, bool force, IndexInfo &info, std::string &message,
                    const Progress &progress) override
    {
        std::chrono::milliseconds delay;
        {
            std::lock_guard<std::mutex> lock(data_->mutex);
            if (data_->unusable.count(settings.path) || !data_->dicts.count(settings.path)) {
                message = "cannot use " + settings.path;
                return Outcome::unusable;
            }
            // With force set, even a fresh index goes on to the build test, so force without build
            // reports stale.
            if (!data_->stale.count(settings.path) && !force) {
                info.blocks = 1;
                return Outcome::found;
            }
            if (!build) {
                message = "the index of " + settings.path + " is stale";
                return Outcome::stale;
            }
            delay = data_->build_time;
        }
        if (progress)
            progress(50);
        // Sleeping unlocked lets look-ups go on meanwhile; they still see the path as stale until
        // the erase below.
        std::this_thread::sleep_for(delay);
        std::lock_guard<std::mutex> lock(data_->mutex);
        data_->stale.erase(settings.path);
        data_->builds++;
        info.blocks = 1;
        return Outcome::found;
    }

private:
    // Called with the mutex held.
    Outcome check(const std::string &path)
    {
        // A path in both sets counts as unusable.
        if (data_->unusable.count(path))
            return Outcome::unusable;
        if (data_->stale.count(path))
            return Outcome::stale;
        return Outcome::found;
    }

    std::shared_ptr<Data> data_;
};

} // namespace

BackendFactory factory(std::shared_ptr<Data> data)
{
    // The captured pointer keeps Data alive as long as the factory or one of its backends exists.
    return [data]() -> std::unique_ptr<yrserve::Backend> { return std::make_unique<Backend>(data); };
}

} // namespace fake
