// One DICT connection: reads command lines (pipelined ones too, before the
// banner or after), runs them one at a time in order, and writes the answers,
// within the line, command, idle and buffer limits.
#ifndef YRDIC_SERVER_DICT_SESSION_H
#define YRDIC_SERVER_DICT_SESSION_H

#include <chrono>
#include <deque>
#include <memory>
#include <string>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include "dict_commands.h"
#include "server.h"

namespace yrserve {

class DictListener;

class DictSession : public std::enable_shared_from_this<DictSession> {
public:
    // The connection was admitted (Server::admit); the session releases it. It
    // lives on loop, which socket belongs to; every call below is made there.
    DictSession(Server &server, DictListener &listener, boost::asio::io_context &loop,
                boost::asio::ip::tcp::socket socket);

    // Sends the banner and starts reading.
    void start();
    // The server stops: the command in progress is finished, then the connection closes.
    void shutdown();
    boost::asio::io_context &loop() { return loop_; }

private:
    struct Line {
        std::string text;
        bool too_long = false; // the line was longer than the limit (text is empty)
    };
    // About the memory a queued line takes: its slot in lines_ and its text.
    static std::size_t held(const Line &line) { return sizeof(Line) + line.text.size(); }

    void read();
    void take(const char *data, std::size_t size);
    void next();
    void send(const std::string &text);
    void write();
    void finish(const std::string &reason);
    void close(const std::string &reason);
    // Waits for the idle limit past the last read or write; the wait is not
    // renewed on every command, only when it ends early.
    void arm_idle();
    int idle_limit() const; // seconds

    Server &server_;
    DictListener &listener_;
    boost::asio::io_context &loop_;
    boost::asio::ip::tcp::socket socket_;
    boost::asio::steady_timer idle_;
    std::string peer_;
    std::chrono::steady_clock::time_point opened_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point last_active_ = opened_; // the last read or write
    DictState state_;

    char buffer_[16384];
    std::string partial_;     // the line being read
    bool discarding_ = false; // partial_ outgrew the limit: dropped to its end
    std::deque<Line> lines_;  // read, not yet run
    std::size_t queued_ = 0;  // memory that lines_ holds, by held()
    bool reading_ = false;
    bool running_ = false;    // a command is being answered
    bool in_next_ = false;

    std::string out_;         // answers not yet handed to the socket
    std::string sending_;     // the answers being written
    bool writing_ = false;
    bool closing_ = false;    // close once the answers are written
    bool closed_ = false;
    bool eof_ = false;        // the client sent all it will
    bool stopping_ = false;   // the server stops
    std::string close_reason_;
    int commands_ = 0;
    std::uint64_t bytes_in_ = 0, bytes_out_ = 0;
};

} // namespace yrserve

#endif
