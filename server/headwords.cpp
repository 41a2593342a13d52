#include "headwords.h"

#include <algorithm>

#include "strategies.h"
#include "wstr.h"

namespace yrserve {

namespace {

// Whether a read backwards sorts before b read backwards.
bool backwards_less(std::string_view a, std::string_view b)
{
    return std::lexicographical_compare(a.rbegin(), a.rend(), b.rbegin(), b.rend(),
                                        [](char x, char y) { return (unsigned char)x < (unsigned char)y; });
}

bool ends_with(std::string_view text, std::string_view tail)
{
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

} // namespace

void Headwords::add(std::string_view headword)
{
    entries_++;
    if (size() > 0 && at(size() - 1) == headword)
        return;
    text_.append(headword);
    text_ += '\n';
    lines_.push_back(std::uint32_t(text_.size()));
}

void Headwords::finish(bool fold)
{
    fold_ = fold;
    if (fold) {
        folded_ = text_;
        for (char &c : folded_)
            c = char(ascii_lower((unsigned char)c));
    }
    forward_.resize(size());
    for (std::size_t i = 0; i < size(); i++)
        forward_[i] = std::uint32_t(i);
    backward_ = forward_;
    soundex_.resize(size());
    for (std::size_t i = 0; i < size(); i++)
        soundex_[i] = soundex_number(soundex(key(i)));
    std::sort(forward_.begin(), forward_.end(), [this](std::uint32_t a, std::uint32_t b) { return key(a) < key(b); });
    std::sort(backward_.begin(), backward_.end(),
              [this](std::uint32_t a, std::uint32_t b) { return backwards_less(key(a), key(b)); });
}

std::size_t Headwords::line_of(std::size_t offset) const
{
    return std::size_t(std::upper_bound(lines_.begin(), lines_.end(), std::uint32_t(offset)) - lines_.begin()) - 1;
}

std::pair<const std::uint32_t *, const std::uint32_t *> Headwords::with_prefix(std::string_view prefix) const
{
    auto first = std::lower_bound(forward_.begin(), forward_.end(), prefix,
                                  [this](std::uint32_t i, std::string_view p) { return key(i) < p; });
    auto last = std::partition_point(first, forward_.end(),
                                     [this, prefix](std::uint32_t i) { return key(i).substr(0, prefix.size()) == prefix; });
    return {forward_.data() + (first - forward_.begin()), forward_.data() + (last - forward_.begin())};
}

std::pair<const std::uint32_t *, const std::uint32_t *> Headwords::with_suffix(std::string_view suffix) const
{
    auto first = std::lower_bound(backward_.begin(), backward_.end(), suffix,
                                  [this](std::uint32_t i, std::string_view s) { return backwards_less(key(i), s); });
    auto last = std::partition_point(first, backward_.end(),
                                     [this, suffix](std::uint32_t i) { return ends_with(key(i), suffix); });
    return {backward_.data() + (first - backward_.begin()), backward_.data() + (last - backward_.begin())};
}

} // namespace yrserve
