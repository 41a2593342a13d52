// One HTTP connection: requests read within their limits, checked, answered
// from the built-in page or by the API on a worker, one after the other.
#ifndef YRDIC_HTTP_SESSION_H
#define YRDIC_HTTP_SESSION_H

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include "http_api.h"

class HttpListener;

class HttpSession : public std::enable_shared_from_this<HttpSession> {
public:
    // admitted: the server counted the connection (Server::admit); the
    // session gives the place back as it closes the connection.
    HttpSession(HttpListener &listener, boost::asio::ip::tcp::socket socket, bool admitted);
    ~HttpSession();

    void start();
    // Answers 503 (too many connections) and closes.
    void refuse();
    // Closes now when waiting for a request, else after the answer in progress.
    void stop();

private:
    using Request = boost::beast::http::request<boost::beast::http::string_body>;
    using Response = boost::beast::http::response<boost::beast::http::string_body>;

    void read();
    void read_headers();
    void parse();
    // Where the headers of the request in buffer_ end (past the empty line); 0: not yet read.
    std::size_t headers_end() const;
    void on_read(boost::beast::error_code error);
    // The status of a request over the header limit: 414 when its request line is, else 431.
    unsigned oversized() const;
    void handle(const Request &request);
    void answer(unsigned status, std::string body, const char *contentType, bool api);
    void write();
    void close();
    // Gives the connection's place back to the server (Server::release), once; nothing for a
    // refused one.
    void give_back();

    HttpListener &listener_;
    boost::beast::tcp_stream stream_;
    bool admitted_;           // counted by the server until give_back()
    std::string client_;      // "ADDR:PORT", for the log
    boost::beast::flat_buffer buffer_;
    std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> parser_;
    Response response_;
    std::string logged_;      // the request as the log shows it
    std::chrono::steady_clock::time_point began_;
    bool head_ = false;       // the request in hand is a HEAD
    bool keepAlive_ = false;
    bool corsAllowed_ = false; // its Origin may read the answer
    bool busy_ = false;       // a request is being answered
    bool stopping_ = false;
    std::chrono::steady_clock::time_point opened_ = std::chrono::steady_clock::now();
    bool deadlineSet_ = false; // the header deadline runs for the request being read
    int requests_ = 0;
    std::uint64_t bytesIn_ = 0, bytesOut_ = 0;
};

#endif
