// The DICT listener: accepts connections on one address on the main loop and
// runs a DICT session on each, on one of the server's connection loops;
// refuses those over the connection limit with 420.
#ifndef YRDIC_SERVER_DICT_LISTENER_H
#define YRDIC_SERVER_DICT_LISTENER_H

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include <boost/asio/ip/tcp.hpp>

#include "acceptor.h"
#include "server.h"

namespace yrserve {

class DictSession;

class DictListener : public Listener {
public:
    // Binds address (ADDR:PORT, [V6ADDR]:PORT); null with the reason in error when
    // it is malformed or cannot be bound (in use, not this machine's).
    static std::unique_ptr<DictListener> open(Server &server, const std::string &address,
                                              std::string &error);

    void start() override;
    void stop() override;
    std::string describe() const override;

    // The port bound (useful with port 0).
    unsigned short port() const;
    // A session is gone; any thread.
    void forget(DictSession *session);

private:
    explicit DictListener(Server &server) : server_(server) {}
    void take(boost::asio::ip::tcp::socket socket, bool admitted);
    void refuse(boost::asio::ip::tcp::socket socket);

    Server &server_;
    Acceptor acceptor_;
    boost::asio::io_context *loop_ = nullptr; // the loop of the socket being accepted
    std::mutex mutex_; // sessions_, which the connection loops change too
    std::unordered_map<DictSession *, std::weak_ptr<DictSession>> sessions_;
};

} // namespace yrserve

#endif
