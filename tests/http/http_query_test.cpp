// Decoding of request targets and the Host check: the two parts of the HTTP
// side that see a request's bytes before anything else does.
#include <gtest/gtest.h>

#include "http_policy.h"
#include "http_query.h"

namespace {

TEST(ParseTarget, DecodesParamsInOrder)
{
    // Covers a plus read as a space, an empty piece between two ampersands that yields no
    // parameter, a repeated name kept twice, and a name without an equals sign that gets an empty
    // value.
    ParsedTarget t = parse_target("/api/lookup?word=take+off&dict=eiwa&&dict=%E8%BE%9E%E6%9B%B8&empty=&bare");
    EXPECT_EQ(t.error, QueryError::none);
    EXPECT_EQ(t.path, "/api/lookup");
    std::vector<QueryParam> expected = {
        {"word", "take off"}, {"dict", "eiwa"}, {"dict", u8"辞書"}, {"empty", ""}, {"bare", ""}};
    EXPECT_EQ(t.params, expected);
    EXPECT_EQ(parse_target("/api/dicts").path, "/api/dicts");
    EXPECT_TRUE(parse_target("/api/dicts?").params.empty());
    // Splitting comes before decoding, so an encoded ampersand or equals sign stays in the value,
    // and %2B gives a plus, not a space.
    EXPECT_EQ(parse_target("/a?x=%2B%26%3D").params.at(0).second, "+&=");
}

TEST(ParseTarget, RefusesWhatIsNotPercentEncodedUtf8)
{
    // %C0%AF is a slash spelt in two bytes, %ED%A0%80 the surrogate U+D800, and %F4%90%80%80 is
    // U+110000, one past the last code point. The last target shows that names are checked as well
    // as values.
    for (const char *target : {"/a?w=%", "/a?w=%4", "/a?w=%G0", "/a?w=%ff", "/a?w=%C3", "/a?w=%C0%AF",
                               "/a?w=%ED%A0%80", "/a?w=%F4%90%80%80", "/a?%zz=1"})
        EXPECT_EQ(parse_target(target).error, QueryError::malformed) << target;
    EXPECT_EQ(parse_target("/a?w=%F0%9F%98%80").error, QueryError::none);
}

TEST(ParseTarget, Limits)
{
    // Three parameters, and four bytes to a value. The bytes are counted after decoding:
    // %31%32%33%34 is twelve characters long but passes as 1234.
    QueryLimits limits{3, 4};
    EXPECT_EQ(parse_target("/a?a=1&b=2&c=3", limits).error, QueryError::none);
    EXPECT_EQ(parse_target("/a?a=1&b=2&c=3&d=4", limits).error, QueryError::too_large);
    EXPECT_EQ(parse_target("/a?a=1234", limits).error, QueryError::none);
    EXPECT_EQ(parse_target("/a?a=12345", limits).error, QueryError::too_large);
    EXPECT_EQ(parse_target("/a?a=%31%32%33%34", limits).error, QueryError::none);
    EXPECT_EQ(parse_target("/a?a=%31%32%33%34%35", limits).error, QueryError::too_large);
}

TEST(HostCheck, LoopbackAnswersOnlyItsOwnNames)
{
    HttpPolicy v4;
    v4.address = "127.0.0.1";
    v4.port = 8628;
    // Copied after the port is set, so the two policies differ in address alone.
    HttpPolicy v6 = v4;
    v6.address = "::1";
    struct Case {
        const char *host;
        bool v4, v6;
    } cases[] = {
        {"127.0.0.1:8628", true, false}, {"127.0.0.1", true, false},  {"localhost:8628", true, true},
        {"LocalHost", true, true},       {"[::1]:8628", false, true}, {"[::1]", false, true},
        {"127.0.0.1:8629", false, false}, {"localhost:", false, false}, {"evil.example:8628", false, false},
        {"localhost.evil.example", false, false}, {"127.0.0.1.nip.io:8628", false, false},
        {"::1", false, false},           {"[::1", false, false},      {"[::1]x", false, false},
        {"", false, false},              {"localhost:8628:8628", false, false},
    };
    // A host may leave out the port but not give another one, letter case is ignored in localhost,
    // and the IPv6 address needs its brackets.
    for (const auto &c : cases) {
        EXPECT_EQ(host_allowed(c.host, v4), c.v4) << c.host;
        EXPECT_EQ(host_allowed(c.host, v6), c.v6) << c.host;
    }
    HttpPolicy open = v4;
    open.loopback = false;
    EXPECT_TRUE(host_allowed("evil.example", open));
    EXPECT_TRUE(is_loopback("127.0.0.2") && is_loopback("::1"));
    EXPECT_FALSE(is_loopback("0.0.0.0") || is_loopback("::") || is_loopback("192.168.1.1"));
}

} // namespace
