#include "dict_session.h"

#include <boost/asio/write.hpp>

#include "dict_answers.h"
#include "dict_listener.h"
#include "gentle_close.h"

namespace yrserve {

namespace asio = boost::asio;
using boost::system::error_code;

namespace {

// The memory that lines read ahead of the commands run may take: past it, reading
// waits (TCP holds the rest). Counted as memory, not as input bytes, since short
// lines cost far more than their bytes, and each loop's allocator keeps what a
// pipelining client once made it hold.
constexpr std::size_t read_ahead = 64 * 1024;

std::string endpoint_text(const asio::ip::tcp::socket &socket)
{
    error_code ec;
    auto remote = socket.remote_endpoint(ec);
    if (ec)
        return "?";
    auto address = remote.address();
    std::string host = address.is_v6() ? "[" + address.to_string() + "]" : address.to_string();
    return host + ":" + std::to_string(remote.port());
}

// The status for the log: "250 ok" gives 250, an answer shorter than three characters gives 0.
int status_of(const std::string &answer)
{
    return answer.size() >= 3 ? std::atoi(answer.substr(0, 3).c_str()) : 0;
}

} // namespace

DictSession::DictSession(Server &server, DictListener &listener, asio::io_context &loop,
                         asio::ip::tcp::socket socket)
    : server_(server), listener_(listener), loop_(loop), socket_(std::move(socket)), idle_(loop)
{
    // Kept as text from the start, since the socket may no longer know its peer when the closing
    // line is logged.
    peer_ = endpoint_text(socket_);
    error_code ec;
    socket_.set_option(asio::ip::tcp::no_delay(true), ec);
}

void DictSession::start()
{
    send(banner_line(server_.stats().connections.load()));
    arm_idle();
    read();
}

void DictSession::shutdown()
{
    if (closed_ || stopping_)
        return;
    // Set before arm_idle, which takes the shorter limit from it. Setting the new expiry cancels
    // the earlier wait, whose handler then gets an error and returns.
    stopping_ = true;
    arm_idle();
    if (closing_)
        return;
    // Lines not yet run are dropped. A running command still sends its answer, and its reply
    // handler then calls finish; with none running, the 421 line is the last answer.
    lines_.clear();
    queued_ = 0;
    if (!running_) {
        send("421 server shutting down at operator request\r\n");
        finish("server stopping");
    }
}

void DictSession::arm_idle()
{
    // Traffic moves last_active_ but not the timer. With a limit of 600 s and the last traffic at
    // 500 s, the timer fires at 600 s, finds the deadline is now 1100 s and waits again.
    idle_.expires_at(last_active_ + std::chrono::seconds(idle_limit()));
    idle_.async_wait([self = shared_from_this()](const error_code &ec) {
        if (ec || self->closed_)
            return;
        if (self->running_ && !self->stopping_)
            self->last_active_ = std::chrono::steady_clock::now(); // a long look-up is not idleness
        else if (std::chrono::steady_clock::now() >= self->last_active_ + std::chrono::seconds(self->idle_limit())) {
            self->close("idle");
            return;
        }
        self->arm_idle();
    });
}

int DictSession::idle_limit() const
{
    // Once the server stops, a client that does not take its last answer is not waited for long.
    return stopping_ ? std::min(5, server_.limits().idle_seconds) : server_.limits().idle_seconds;
}

void DictSession::read()
{
    if (reading_ || closed_ || closing_ || stopping_ || eof_ || queued_ >= read_ahead)
        return;
    reading_ = true;
    socket_.async_read_some(asio::buffer(buffer_),
                            [self = shared_from_this()](const error_code &ec, std::size_t n) {
                                self->reading_ = false;
                                if (self->closed_)
                                    return;
                                if (ec == asio::error::eof) {
                                    // The client has said all it will: what it sent is still answered.
                                    self->eof_ = true;
                                    self->next();
                                    return;
                                }
                                if (ec) {
                                    self->close(ec.message());
                                    return;
                                }
                                self->last_active_ = std::chrono::steady_clock::now();
                                self->bytes_in_ += n;
                                self->take(self->buffer_, n);
                                self->next();
                                self->read();
                            });
}

void DictSession::take(const char *data, std::size_t size)
{
    std::size_t limit = std::size_t(server_.limits().line_bytes);
    const char *end = data + size;
    while (data < end) {
        const char *lf = static_cast<const char *>(memchr(data, '\n', std::size_t(end - data)));
        const char *stop = lf ? lf : end;
        if (!discarding_) {
            // With a limit of 1024, a line of 1025 bytes ending in CR passes as 1024 bytes of
            // text; 1025 bytes without CR are refused below, and from 1026 on the text is dropped
            // while the line is still arriving.
            partial_.append(data, stop);
            if (partial_.size() > limit + 1) { // too long even if it ends in CR
                discarding_ = true;
                partial_.clear();
            }
        }
        if (!lf)
            return;
        Line line;
        if (!discarding_ && !partial_.empty() && partial_.back() == '\r')
            partial_.pop_back();
        if (discarding_ || partial_.size() > limit)
            line.too_long = true;
        else
            line.text = std::move(partial_);
        // A moved-from string has no specified content, so it is emptied explicitly before the
        // next line.
        partial_.clear();
        discarding_ = false;
        queued_ += held(line);
        lines_.push_back(std::move(line));
        data = lf + 1;
    }
}

void DictSession::next()
{
    if (in_next_)
        return;
    in_next_ = true;
    while (!running_ && !closed_ && !closing_ && !stopping_ && !lines_.empty() &&
           out_.size() + sending_.size() < std::size_t(server_.limits().write_buffer)) {
        Line line = std::move(lines_.front());
        lines_.pop_front();
        queued_ -= held(line);
        if (line.too_long) {
            send("500 line too long\r\n");
            server_.log().command(peer_, "(line too long)", 500, 0);
            server_.metrics().command("", 500, 0);
            continue;
        }
        if (line.text.find_first_not_of(" \t") == std::string::npos)
            continue; // an empty line asks nothing
        server_.stats().commands++;
        if (++commands_ > server_.limits().commands) {
            send("420 too many commands on one connection, connect again\r\n");
            server_.log().command(peer_, line.text, 420, 0);
            server_.metrics().command(line.text, 420, 0);
            finish("command limit");
            break;
        }
        running_ = true;
        auto started = std::chrono::steady_clock::now();
        auto text = std::make_shared<std::string>(std::move(line.text));
        run_dict_command(server_, loop_, state_, *text,
                         [self = shared_from_this(), text, started](std::string answer, bool close) {
                             self->running_ = false;
                             double ms = std::chrono::duration<double, std::milli>(
                                             std::chrono::steady_clock::now() - started).count();
                             self->server_.log().command(self->peer_, *text, status_of(answer), ms);
                             self->server_.metrics().command(*text, status_of(answer), ms / 1000);
                             if (self->closed_)
                                 return;
                             self->send(answer);
                             if (close)
                                 self->finish("quit");
                             else if (self->stopping_)
                                 self->finish("server stopping");
                             self->next();
                         });
    }
    in_next_ = false;
    if (eof_ && !running_ && lines_.empty())
        finish("client closed");
    if (closing_ && !running_ && !writing_ && out_.empty())
        close(close_reason_);
    else
        read();
}

void DictSession::send(const std::string &text)
{
    if (closed_)
        return;
    out_ += text;
    write();
}

void DictSession::write()
{
    if (writing_ || closed_ || out_.empty())
        return;
    writing_ = true;
    sending_.swap(out_);
    out_.clear();
    asio::async_write(socket_, asio::buffer(sending_),
                      [self = shared_from_this()](const error_code &ec, std::size_t n) {
                          self->writing_ = false;
                          self->bytes_out_ += n;
                          self->sending_.clear();
                          if (self->closed_)
                              return;
                          if (ec) {
                              self->close(ec.message());
                              return;
                          }
                          self->last_active_ = std::chrono::steady_clock::now();
                          if (!self->out_.empty())
                              self->write();
                          else
                              self->next();
                      });
}

void DictSession::finish(const std::string &reason)
{
    // The first reason is the one that gets logged.
    if (closing_)
        return;
    closing_ = true;
    close_reason_ = reason;
}

void DictSession::close(const std::string &reason)
{
    if (closed_)
        return;
    closed_ = true;
    idle_.cancel();
    // The place is given back before the client can see the connection end: a client that
    // connects again once it has seen the close must find it free.
    server_.release();
    listener_.forget(this);
    error_code ec;
    if (closing_ && !writing_)
        close_gently(std::move(socket_));
    else
        socket_.close(ec);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - opened_).count();
    char tail[128];
    snprintf(tail, sizeof tail, " closed: %d commands, %llu bytes in, %llu out, %.3f s, ", commands_,
             (unsigned long long)bytes_in_, (unsigned long long)bytes_out_, seconds);
    server_.log().info(peer_ + tail + reason);
}

} // namespace yrserve
