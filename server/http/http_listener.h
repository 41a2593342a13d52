// The HTTP listener of yrdic serve --http: the reader page and the JSON API
// on the server's event loop, beside (or instead of) the DICT listener.
#ifndef YRDIC_HTTP_LISTENER_H
#define YRDIC_HTTP_LISTENER_H

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>

#include "acceptor.h"
#include "http_policy.h"
#include "server.h"

struct HttpOptions {
    HttpPolicy policy;                     // address, port, Host check, CORS
    std::size_t maxTargetBytes = 4096;     // the request target; over it: 414
    std::size_t maxHeaderBytes = 8192;     // request line and header fields together; over it: 431
                                           // (414 when the request line alone is over)
    std::chrono::seconds idle{30};         // a connection that sends nothing for this long is closed
    std::chrono::seconds headers{10};      // from a request's first byte to its last header, however
                                           // the bytes trickle in; past it the connection is closed
};

class HttpSession;

class HttpListener : public yrserve::Listener {
public:
    // The default address of --http given without one.
    static constexpr const char *defaultAddress = "127.0.0.1:8628";

    // Binds address (ADDR:PORT, [V6ADDR]:PORT; port 0 takes a free one); null
    // with the reason in error when it is malformed or cannot be bound.
    // Connections are counted against the server's limit, idle ones closed
    // after its idle time; CORS as the server's options say.
    static std::unique_ptr<HttpListener> open(yrserve::Server &server, const std::string &address,
                                              std::string &error);

    void start() override;
    void stop() override;
    std::string describe() const override;

    unsigned short port() const { return options_.policy.port; }
    yrserve::Server &server() { return server_; }
    const HttpOptions &options() const { return options_; }
    // A session is gone.
    void forget(HttpSession *session);

private:
    explicit HttpListener(yrserve::Server &server) : server_(server) {}

    yrserve::Server &server_;
    yrserve::Acceptor acceptor_;
    HttpOptions options_;
    std::unordered_map<HttpSession *, std::weak_ptr<HttpSession>> sessions_;
};

#endif
