// What every listener does the same way: binding its address, and accepting
// connections, each counted against the server's connection limit.
#ifndef YRDIC_SERVER_ACCEPTOR_H
#define YRDIC_SERVER_ACCEPTOR_H

#include <functional>
#include <string>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include "server.h"

namespace yrserve {

class Acceptor {
public:
    // Gets each accepted connection: admitted when Server::admit() counted it
    // (the listener then owes a Server::release()), else the listener answers
    // "busy" in its protocol and closes it.
    using Handler = std::function<void(boost::asio::ip::tcp::socket socket, bool admitted)>;
    // The loop each accepted socket is to belong to.
    using LoopChooser = std::function<boost::asio::io_context &()>;

    // Binds address (ADDR:PORT, [V6ADDR]:PORT, localhost:PORT; port 0 takes a free
    // one) on the server's main loop: an IPv6 address only for IPv6, the address
    // reusable at once after a restart. False with the reason in error when the
    // address is malformed or cannot be listened on; the acceptor is then closed.
    bool open(Server &server, const std::string &address, std::string &error);

    // Accepts until stop(), on the main loop; each socket goes to handler, made on
    // the loop that choose gives (null: the main loop). An accept that fails (out
    // of descriptors, most likely) is logged under name and tried again 100 ms later.
    void start(const std::string &name, Handler handler, LoopChooser choose = nullptr);
    // Accepts no more and closes the socket; on the main loop.
    void stop();

    boost::asio::ip::address address() const;
    unsigned short port() const;
    // "127.0.0.1:2628" or "[::1]:2628".
    std::string endpoint_text() const;

private:
    void accept();

    Server *server_ = nullptr;
    std::unique_ptr<boost::asio::ip::tcp::acceptor> acceptor_;
    std::unique_ptr<boost::asio::steady_timer> retry_;
    std::string name_;
    Handler handler_;
    LoopChooser choose_;
    bool stopped_ = false;
};

} // namespace yrserve

#endif
