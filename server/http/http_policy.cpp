#include "http_policy.h"

#include <boost/asio/ip/address.hpp>

#include "wstr.h"

const char contentSecurityPolicy[] =
    "default-src 'none'; script-src 'self'; style-src 'self'; connect-src 'self'; img-src 'self'; "
    "base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

namespace {

bool same_ascii_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ascii_lower((unsigned char)a[i]) != ascii_lower((unsigned char)b[i]))
            return false;
    return true;
}

} // namespace

bool is_loopback(std::string_view address)
{
    boost::system::error_code error;
    auto parsed = boost::asio::ip::make_address(std::string(address), error);
    return !error && parsed.is_loopback();
}

std::vector<std::string> exposure_warnings(const HttpPolicy &policy)
{
    std::vector<std::string> out;
    std::string where = policy.address.find(':') != std::string::npos ? "[" + policy.address + "]" : policy.address;
    where += ":" + std::to_string(policy.port);
    if (!policy.loopback)
        out.push_back("http " + where + " is reachable beyond this machine: any host that reaches it may use "
                      "the API, and no Host check keeps rebinding pages out");
    if (policy.corsOrigin == "*")
        out.push_back("http " + where + ": --cors '*' lets the pages of every site read the API's answers");
    return out;
}

bool host_allowed(std::string_view host, const HttpPolicy &policy)
{
    if (!policy.loopback)
        return true;
    std::string_view name = host, port;
    // For "[::1]:8628" close is 4, so name becomes "::1" and rest ":8628". After the bracket only
    // nothing or a colon may follow.
    if (!host.empty() && host.front() == '[') {
        std::size_t close = host.find(']');
        if (close == std::string_view::npos)
            return false;
        name = host.substr(1, close - 1);
        std::string_view rest = host.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':')
                return false;
            port = rest.substr(1);
        }
    } else if (std::size_t colon = host.rfind(':'); colon != std::string_view::npos) {
        name = host.substr(0, colon);
        port = host.substr(colon + 1);
        if (name.find(':') != std::string_view::npos)
            return false; // an IPv6 address must be bracketed
    }
    if (!port.empty() && port != std::to_string(policy.port))
        return false;
    // "localhost:" leaves port empty and so passes the port test above; the dangling colon is
    // refused here.
    if (host.size() > 0 && host.back() == ':')
        return false;
    return same_ascii_case(name, "localhost") || name == policy.address;
}
