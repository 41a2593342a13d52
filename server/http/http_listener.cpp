#include "http_listener.h"

#include <boost/asio/ip/v6_only.hpp>

#include "http_session.h"

namespace net = boost::asio;
using net::ip::tcp;
using boost::system::error_code;

std::unique_ptr<HttpListener> HttpListener::open(yrserve::Server &server, const std::string &address,
                                                 std::string &error)
{
    std::string host;
    unsigned short port = 0;
    if (!yrserve::split_address(address, host, port)) {
        error = "not an address ADDR:PORT or [ADDR]:PORT: " + address;
        return nullptr;
    }
    error_code ec;
    net::ip::address ip = net::ip::make_address(host == "localhost" ? "127.0.0.1" : host, ec);
    if (ec) {
        error = "not an IP address: " + host;
        return nullptr;
    }
    tcp::endpoint endpoint(ip, port);
    tcp::acceptor acceptor(server.io());
    acceptor.open(endpoint.protocol(), ec);
    if (!ec && ip.is_v6())
        acceptor.set_option(net::ip::v6_only(true), ec);
    if (!ec)
        acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec)
        acceptor.bind(endpoint, ec);
    if (!ec)
        acceptor.listen(net::socket_base::max_listen_connections, ec);
    if (ec) {
        error = "cannot listen on " + address + ": " + ec.message();
        return nullptr;
    }
    HttpOptions options;
    options.policy.address = ip.to_string();
    options.policy.port = acceptor.local_endpoint(ec).port();
    options.policy.loopback = ip.is_loopback();
    options.policy.corsOrigin = server.options().cors;
    options.idle = std::chrono::seconds(server.limits().idle_seconds);
    return std::unique_ptr<HttpListener>(new HttpListener(server, std::move(acceptor), std::move(options)));
}

HttpListener::HttpListener(yrserve::Server &server, tcp::acceptor acceptor, HttpOptions options)
    : server_(server), acceptor_(std::move(acceptor)), retry_(server.io()), options_(std::move(options))
{
}

std::string HttpListener::describe() const
{
    const HttpPolicy &p = options_.policy;
    bool v6 = p.address.find(':') != std::string::npos;
    return "http " + (v6 ? "[" + p.address + "]" : p.address) + ":" + std::to_string(p.port);
}

void HttpListener::start()
{
    accept();
}

void HttpListener::stop()
{
    stopped_ = true;
    error_code ec;
    acceptor_.close(ec);
    retry_.cancel();
    auto sessions = sessions_;
    for (auto &entry : sessions)
        if (auto session = entry.second.lock())
            session->stop();
}

void HttpListener::forget(HttpSession *session)
{
    sessions_.erase(session);
}

void HttpListener::accept()
{
    if (stopped_)
        return;
    acceptor_.async_accept([this](const error_code &ec, tcp::socket socket) {
        if (stopped_)
            return;
        if (ec) {
            // Out of descriptors, most likely: try again shortly instead of spinning.
            server_.log().line("http accept: " + ec.message());
            retry_.expires_after(std::chrono::milliseconds(100));
            retry_.async_wait([this](const error_code &e) {
                if (!e)
                    accept();
            });
            return;
        }
        error_code ignored;
        socket.set_option(tcp::no_delay(true), ignored); // an answer is written whole; nothing to wait for
        bool admitted = server_.admit();
        auto session = std::make_shared<HttpSession>(*this, std::move(socket), admitted);
        if (admitted) {
            sessions_[session.get()] = session;
            session->start();
        } else {
            session->refuse();
        }
        accept();
    });
}
