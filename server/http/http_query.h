// The query string of an HTTP request target, decoded into its parameters.
#ifndef YRDIC_HTTP_QUERY_H
#define YRDIC_HTTP_QUERY_H

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// One name=value pair of a query, both percent-decoded ('+' is a space).
using QueryParam = std::pair<std::string, std::string>;

struct QueryLimits {
    std::size_t maxParams = 32;      // pairs in one query
    std::size_t maxValueBytes = 1024; // bytes of one decoded value
};

enum class QueryError {
    none,
    malformed,  // a bad percent escape, a name or value that is not UTF-8, a NUL
    too_large   // more pairs than maxParams, or a value longer than maxValueBytes
};

struct ParsedTarget {
    QueryError error = QueryError::none;
    std::string path;               // the target before '?', undecoded
    std::vector<QueryParam> params; // in the order of the query; empty pairs ("&&") are skipped
};

// Splits target (origin form: "/api/lookup?word=dog") at its first '?' and
// decodes the query. On an error, params holds what was decoded before it.
ParsedTarget parse_target(std::string_view target, const QueryLimits &limits = {});

// True when text is well-formed UTF-8 (no overlong forms, no surrogates).
bool valid_utf8(std::string_view text);

#endif
