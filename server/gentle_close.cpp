/*
 * Shuts down sending on a connection, then drains its input until a read fails or a two-second
 * timer closes it.
 */
#include "gentle_close.h"

#include <memory>

#include <boost/asio/steady_timer.hpp>

namespace yrserve {

namespace asio = boost::asio;
using boost::system::error_code;

namespace {

struct Closing : std::enable_shared_from_this<Closing> {
    // The socket member is declared before the timer, so it already holds the moved-in socket when
    // its executor is asked for.
    explicit Closing(asio::ip::tcp::socket s) : socket(std::move(s)), timer(socket.get_executor()) {}
    asio::ip::tcp::socket socket;
    asio::steady_timer timer;
    char sink[4096];

    void drain()
    {
        // Each pending read holds a reference to the object, as does the timer wait; the end of
        // the client's stream arrives here as an error too.
        socket.async_read_some(asio::buffer(sink), [self = shared_from_this()](const error_code &ec, std::size_t) {
            if (ec) {
                self->timer.cancel();
                error_code e;
                self->socket.close(e);
                return;
            }
            self->drain();
        });
    }
};

} // namespace

void close_gently(asio::ip::tcp::socket socket)
{
    auto closing = std::make_shared<Closing>(std::move(socket));
    error_code ec;
    closing->socket.shutdown(asio::ip::tcp::socket::shutdown_send, ec);
    closing->timer.expires_after(std::chrono::seconds(2));
    closing->timer.async_wait([closing](const error_code &e) {
        if (!e) {
            error_code ignored;
            closing->socket.close(ignored);
        }
    });
    closing->drain();
}

} // namespace yrserve
