#include "dict_listener.h"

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
    std::unique_ptr<DictListener> listener(new DictListener(server));
    if (!listener->acceptor_.open(server, address, error))
        return nullptr;
    return listener;
}

std::string DictListener::describe() const
{
    return "dict " + acceptor_.endpoint_text();
}

unsigned short DictListener::port() const
{
    return acceptor_.port();
}

void DictListener::start()
{
    acceptor_.start(
        "dict", [this](tcp::socket socket, bool admitted) { take(std::move(socket), admitted); },
        [this]() -> asio::io_context & {
            loop_ = &server_.session_loop();
            return *loop_;
        });
}

void DictListener::stop()
{
    acceptor_.stop();
    std::unordered_map<DictSession *, std::weak_ptr<DictSession>> sessions;
    {
        // Copied under the lock and walked without it, so closing sessions can call forget
        // meanwhile. The shutdown is posted because a session's state is touched on its own loop,
        // without a lock.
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

void DictListener::take(tcp::socket socket, bool admitted)
{
    if (!admitted) {
        refuse(std::move(socket));
        return;
    }
    auto session = std::make_shared<DictSession>(server_, *this, *loop_, std::move(socket));
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Entered before start is posted: a session that closed at once would otherwise call
        // forget first and leave its entry behind.
        sessions_[session.get()] = session;
    }
    asio::post(*loop_, [session] { session->start(); });
}

void DictListener::refuse(tcp::socket socket)
{
    auto held = std::make_shared<tcp::socket>(std::move(socket));
    error_code ec;
    auto remote = held->remote_endpoint(ec);
    server_.log().warn((ec ? std::string("?") : remote.address().to_string() + ":" + std::to_string(remote.port())) +
                      " refused: too many connections");
    static const char busy[] = "420 server temporarily unavailable (too many connections)\r\n";
    asio::async_write(*held, asio::buffer(busy, sizeof busy - 1), [held](const error_code &ec, std::size_t) {
        if (!ec)
            close_gently(std::move(*held));
    });
}

} // namespace yrserve
