#include "acceptor.h"

#include <boost/asio/ip/v6_only.hpp>

namespace yrserve {

namespace asio = boost::asio;
using asio::ip::tcp;
using boost::system::error_code;

bool Acceptor::open(Server &server, const std::string &address, std::string &error)
{
    server_ = &server;
    std::string host;
    unsigned short port = 0;
    if (!split_address(address, host, port)) {
        error = "not an address ADDR:PORT or [ADDR]:PORT: " + address;
        return false;
    }
    error_code ec;
    // make_address parses numeric addresses and resolves no names, so localhost is mapped by hand,
    // to IPv4 only.
    asio::ip::address ip = asio::ip::make_address(host == "localhost" ? "127.0.0.1" : host, ec);
    if (ec) {
        error = "not an IP address: " + host;
        return false;
    }
    tcp::endpoint endpoint(ip, port);
    acceptor_ = std::make_unique<tcp::acceptor>(server.io());
    retry_ = std::make_unique<asio::steady_timer>(server.io());
    acceptor_->open(endpoint.protocol(), ec);
    // These options must be set before bind to have effect on it. Each step runs only if the ones
    // before succeeded, so ec keeps the first failure.
    if (!ec && ip.is_v6())
        acceptor_->set_option(asio::ip::v6_only(true), ec);
    if (!ec)
        acceptor_->set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec)
        acceptor_->bind(endpoint, ec);
    if (!ec)
        acceptor_->listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        error = "cannot listen on " + address + ": " + ec.message();
        error_code ignored;
        acceptor_->close(ignored);
        return false;
    }
    return true;
}

void Acceptor::start(const std::string &name, Handler handler, LoopChooser choose)
{
    name_ = name;
    handler_ = std::move(handler);
    choose_ = std::move(choose);
    accept();
}

void Acceptor::stop()
{
    // Set before the close, so that the aborted accept finds it and returns without logging or
    // retrying.
    stopped_ = true;
    error_code ec;
    acceptor_->close(ec);
    retry_->cancel();
}

void Acceptor::accept()
{
    if (stopped_)
        return;
    asio::io_context &loop = choose_ ? choose_() : server_->io();
    acceptor_->async_accept(loop, [this](const error_code &ec, tcp::socket socket) {
        if (stopped_)
            return;
        if (ec) {
            server_->log().warn(name_ + " accept: " + ec.message());
            retry_->expires_after(std::chrono::milliseconds(100));
            retry_->async_wait([this](const error_code &e) {
                if (!e)
                    accept();
            });
            return;
        }
        bool admitted = server_->admit();
        handler_(std::move(socket), admitted);
        accept();
    });
}

asio::ip::address Acceptor::address() const
{
    error_code ec;
    // On failure the endpoint is a default one, and no exception is thrown.
    return acceptor_->local_endpoint(ec).address();
}

unsigned short Acceptor::port() const
{
    error_code ec;
    return acceptor_->local_endpoint(ec).port();
}

std::string Acceptor::endpoint_text() const
{
    asio::ip::address ip = address();
    std::string host = ip.is_v6() ? "[" + ip.to_string() + "]" : ip.to_string();
    return host + ":" + std::to_string(port());
}

} // namespace yrserve
