// Who may talk to the HTTP listener, and what every answer carries to keep
// the pages of other sites out.
#ifndef YRDIC_HTTP_POLICY_H
#define YRDIC_HTTP_POLICY_H

#include <string>
#include <string_view>
#include <vector>

struct HttpPolicy {
    // Bound to a loopback address: only requests for that address or for
    // localhost are answered, so that a page whose host name an attacker
    // points at 127.0.0.1 (DNS rebinding) is refused.
    bool loopback = true;
    std::string address = "127.0.0.1"; // the bound address, IPv6 without brackets
    unsigned short port = 8628;
    std::string corsOrigin;            // the origin allowed to read the API; "" for none
};

// True when a request with this Host header may be answered: always when
// the listener is not on loopback; otherwise only for the bound address or
// "localhost" (ASCII case ignored), with the bound port or none.
bool host_allowed(std::string_view host, const HttpPolicy &policy);

// True when address (numeric, IPv4 or IPv6) is a loopback address.
bool is_loopback(std::string_view address);

// What an operator is warned of at start: a listener that pages of other
// hosts can reach (not on loopback: no Host check), and CORS for every origin.
std::vector<std::string> exposure_warnings(const HttpPolicy &policy);

// The Content-Security-Policy of every answer: the page's own scripts,
// styles and API only; no inline script, no frames, no other origin.
extern const char contentSecurityPolicy[];

#endif
