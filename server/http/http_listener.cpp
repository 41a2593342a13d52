#include "http_listener.h"

#include "http_session.h"

namespace net = boost::asio;
using net::ip::tcp;
using boost::system::error_code;

std::unique_ptr<HttpListener> HttpListener::open(yrserve::Server &server, const std::string &address,
                                                 std::string &error)
{
    std::unique_ptr<HttpListener> listener(new HttpListener(server));
    if (!listener->acceptor_.open(server, address, error))
        return nullptr;
    HttpPolicy &policy = listener->options_.policy;
    policy.address = listener->acceptor_.address().to_string();
    policy.port = listener->acceptor_.port();
    policy.loopback = listener->acceptor_.address().is_loopback();
    policy.corsOrigin = server.options().cors;
    listener->options_.idle = std::chrono::seconds(server.limits().idle_seconds);
    listener->options_.headers = std::chrono::seconds(server.limits().header_seconds);
    return listener;
}

std::string HttpListener::describe() const
{
    return "http " + acceptor_.endpoint_text();
}

void HttpListener::start()
{
    for (const std::string &warning : exposure_warnings(options_.policy))
        server_.log().warn(warning);
    acceptor_.start("http", [this](tcp::socket socket, bool admitted) {
        error_code ignored;
        socket.set_option(tcp::no_delay(true), ignored); // an answer is written whole; nothing to wait for
        auto session = std::make_shared<HttpSession>(*this, std::move(socket), admitted);
        if (admitted) {
            sessions_[session.get()] = session;
            session->start();
        } else {
            session->refuse();
        }
    });
}

void HttpListener::stop()
{
    acceptor_.stop();
    // Works on a copy, because a session that calls forget() while it stops would erase from the
    // map being walked.
    auto sessions = sessions_;
    for (auto &entry : sessions)
        if (auto session = entry.second.lock())
            session->stop();
}

void HttpListener::forget(HttpSession *session)
{
    sessions_.erase(session);
}
