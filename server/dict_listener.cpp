#include "dict_listener.h"

#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>

#include "dict_session.h"
#include "gentle_close.h"

namespace yrserve {

namespace asio = boost::asio;
using asio::ip::tcp;
using boost::system::error_code;

std::unique_ptr<DictListener> DictListener::open(Server &server, const std::string &address,
                                                 std::string &error)
{
    std::string host;
    unsigned short port = 0;
    if (!split_address(address, host, port)) {
        error = "not an address ADDR:PORT or [ADDR]:PORT: " + address;
        return nullptr;
    }
    error_code ec;
    asio::ip::address ip = asio::ip::make_address(host == "localhost" ? "127.0.0.1" : host, ec);
    if (ec) {
        error = "not an IP address: " + host;
        return nullptr;
    }
    tcp::endpoint endpoint(ip, port);
    tcp::acceptor acceptor(server.io());
    acceptor.open(endpoint.protocol(), ec);
    if (!ec && ip.is_v6())
        acceptor.set_option(asio::ip::v6_only(true), ec);
    if (!ec)
        acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec)
        acceptor.bind(endpoint, ec);
    if (!ec)
        acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        error = "cannot listen on " + address + ": " + ec.message();
        return nullptr;
    }
    return std::unique_ptr<DictListener>(new DictListener(server, std::move(acceptor)));
}

DictListener::DictListener(Server &server, tcp::acceptor acceptor)
    : server_(server), acceptor_(std::move(acceptor)), retry_(server.io())
{
}

std::string DictListener::describe() const
{
    error_code ec;
    auto endpoint = acceptor_.local_endpoint(ec);
    auto address = endpoint.address();
    std::string host = address.is_v6() ? "[" + address.to_string() + "]" : address.to_string();
    return "dict " + host + ":" + std::to_string(endpoint.port());
}

unsigned short DictListener::port() const
{
    error_code ec;
    return acceptor_.local_endpoint(ec).port();
}

void DictListener::start()
{
    accept();
}

void DictListener::stop()
{
    stopped_ = true;
    error_code ec;
    acceptor_.close(ec);
    retry_.cancel();
    std::unordered_map<DictSession *, std::weak_ptr<DictSession>> sessions;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        sessions = sessions_;
    }
    for (auto &entry : sessions)
        if (auto session = entry.second.lock())
            asio::post(session->loop(), [session] { session->shutdown(); });
}

void DictListener::forget(DictSession *session)
{
    std::lock_guard<std::mutex> lock(mutex_);
    sessions_.erase(session);
}

void DictListener::accept()
{
    if (stopped_)
        return;
    asio::io_context &loop = server_.session_loop();
    acceptor_.async_accept(loop, [this, &loop](const error_code &ec, tcp::socket socket) {
        if (stopped_)
            return;
        if (ec) {
            // Out of descriptors, most likely: try again shortly instead of spinning.
            server_.log().line("accept: " + ec.message());
            retry_.expires_after(std::chrono::milliseconds(100));
            retry_.async_wait([this](const error_code &e) {
                if (!e)
                    accept();
            });
            return;
        }
        if (server_.admit()) {
            auto session = std::make_shared<DictSession>(server_, *this, loop, std::move(socket));
            {
                std::lock_guard<std::mutex> lock(mutex_);
                sessions_[session.get()] = session;
            }
            asio::post(loop, [session] { session->start(); });
        } else {
            refuse(std::move(socket));
        }
        accept();
    });
}

void DictListener::refuse(tcp::socket socket)
{
    auto held = std::make_shared<tcp::socket>(std::move(socket));
    error_code ec;
    auto remote = held->remote_endpoint(ec);
    server_.log().line((ec ? std::string("?") : remote.address().to_string() + ":" + std::to_string(remote.port())) +
                       " refused: too many connections");
    static const char busy[] = "420 server temporarily unavailable (too many connections)\r\n";
    asio::async_write(*held, asio::buffer(busy, sizeof busy - 1), [held](const error_code &ec, std::size_t) {
        if (!ec)
            close_gently(std::move(*held));
    });
}

} // namespace yrserve
