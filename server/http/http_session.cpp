/*
 * Runs one connection as a loop of asynchronous steps: read() waits for a request, on_read() sorts
 * out errors, handle() checks it and finds the answer, answer() fills response_ and write() sends
 * it, then goes back to read() or on to close(). API look-ups leave the loop for a worker and come
 * back through a completion callback. Each pending step holds a shared_ptr to the session, so the
 * object must be owned by one before start() or refuse() is called. The parser, response and flags
 * are members reused for every request, which works because the next read starts only after the
 * write has ended.
 */
#include "http_session.h"

#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>

#include "gentle_close.h"
#include "http_dictionaries.h"
#include "http_listener.h"
#include "web_assets.h"

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;

namespace {

const char jsonType[] = "application/json; charset=utf-8";

} // namespace

HttpSession::HttpSession(HttpListener &listener, net::ip::tcp::socket socket, bool admitted)
    : listener_(listener), stream_(std::move(socket)), admitted_(admitted)
{
    // The error code form keeps a peer that has already gone from throwing here; the client is
    // then logged as "?".
    beast::error_code ec;
    auto remote = stream_.socket().remote_endpoint(ec);
    client_ = ec ? "?" : remote.address().to_string() + ":" + std::to_string(remote.port());
}

// Runs when the last callback holding the session is gone. It still uses listener_, so the
// listener must outlive its sessions. The place is given back only if it was counted, or the
// server's count would drop too low.
HttpSession::~HttpSession()
{
    listener_.forget(this);
    if (admitted_)
        listener_.server().release();
}

void HttpSession::start()
{
    read();
}

void HttpSession::refuse()
{
    listener_.server().log().line(client_ + " refused: too many connections");
    // No request was read, so the fields that on_read() would set for the log are filled in here.
    // keepAlive_ is still false, which makes write() close after the 503.
    busy_ = true;
    logged_ = "(refused)";
    began_ = std::chrono::steady_clock::now();
    answer(503, api_error_body(503, "too many connections"), jsonType, true);
}

void HttpSession::stop()
{
    // Set before the cancel, so that on_read() sees it whatever error the read ends with. When
    // busy, the answer in progress goes out first: answer() drops keep-alive, or read() closes if
    // the answer was already on its way.
    stopping_ = true;
    beast::error_code ignored;
    if (!busy_)
        stream_.socket().cancel(ignored); // the read ends, and with it the connection
}

void HttpSession::read()
{
    if (stopping_)
        return close();
    const HttpOptions &options = listener_.options();
    // A parser handles one message only, so each request gets a new one. buffer_ is kept, since it
    // may already hold the start of a pipelined request.
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(options.maxHeaderBytes));
    parser_->body_limit(0); // the API takes no request bodies
    stream_.expires_after(options.idle);
    http::async_read(stream_, buffer_, *parser_,
                     [self = shared_from_this()](beast::error_code error, std::size_t) { self->on_read(error); });
}

void HttpSession::on_read(beast::error_code error)
{
    // The peer has left, was idle too long or the session is stopping: there is nobody to answer,
    // so the connection closes without a log line.
    if (error == http::error::end_of_stream || error == beast::error::timeout ||
        error == net::error::operation_aborted || error == net::error::connection_reset ||
        error == net::error::eof || (error && stopping_)) {
        return close();
    }
    // From here until the write ends, stop() leaves the socket alone. The flags are reset before
    // any answer, so that an unreadable request does not inherit keep-alive, HEAD or CORS from the
    // one before and its connection closes.
    busy_ = true;
    keepAlive_ = false;
    head_ = false;
    corsAllowed_ = false;
    began_ = std::chrono::steady_clock::now();
    logged_ = "(unreadable request)";
    if (error == http::error::header_limit || error == http::error::body_limit)
        return answer(413, api_error_body(413, "request too large"), jsonType, true);
    if (error)
        return answer(400, api_error_body(400, "bad request"), jsonType, true);
    handle(parser_->get());
}

void HttpSession::handle(const Request &request)
{
    const HttpOptions &options = listener_.options();
    const HttpPolicy &policy = options.policy;
    std::string_view target = request.target();
    // Long targets are cut for the log. "GET " and 200 bytes make 204, so the log's own cut at 200
    // still marks the line with "...".
    logged_ = std::string(request.method_string()) + " " + std::string(target.substr(0, 200));
    keepAlive_ = request.keep_alive();
    head_ = request.method() == http::verb::head;
    auto origin = request.find(http::field::origin);
    // Worked out before the first check that can fail, so that refusals of API requests also carry
    // the CORS header and a permitted page can read the error.
    corsAllowed_ = !policy.corsOrigin.empty() && origin != request.end() &&
                   (policy.corsOrigin == "*" || origin->value() == policy.corsOrigin);

    auto host = request.find(http::field::host);
    if (host == request.end())
        return answer(400, api_error_body(400, "the Host header is missing"), jsonType, true);
    if (!host_allowed(host->value(), policy))
        return answer(403, api_error_body(403, "this server answers only for its own address"), jsonType, true);
    if (target.size() > options.maxTargetBytes) {
        keepAlive_ = false; // a client that sends such requests is not kept
        return answer(413, api_error_body(413, "request target too long"), jsonType, true);
    }
    if (target.empty() || target.front() != '/')
        return answer(400, api_error_body(400, "bad request target"), jsonType, true);

    std::string_view path = target.substr(0, target.find('?'));
    // The slash is part of the prefix: "/api" alone is looked up as a page file.
    bool api = path.substr(0, 5) == "/api/";
    // A CORS preflight gets an empty 204. From an origin that is not allowed, OPTIONS falls
    // through to the 405.
    if (request.method() == http::verb::options && api && corsAllowed_)
        return answer(204, {}, nullptr, true);
    if (request.method() != http::verb::get && !head_) {
        response_.set(http::field::allow, "GET, HEAD");
        return answer(405, api_error_body(405, "only GET and HEAD are answered"), jsonType, api);
    }
    if (!api) {
        const WebAsset *asset = find_web_asset(path);
        if (!asset)
            return answer(404, api_error_body(404, "not found"), jsonType, false);
        return answer(200, std::string(reinterpret_cast<const char *>(asset->data), asset->size),
                      asset->contentType, false);
    }

    // The look-up runs on a worker; the answer comes back on the loop.
    stream_.expires_never(); // the worker's time is not the client's idle time
    // Shared by the two callbacks: the worker fills it, then the completion reads it. The job has
    // its own copy of the target and does not touch the session, whose response_ is changed only
    // in the completion.
    auto result = std::make_shared<ApiAnswer>();
    yrserve::Server &server = listener_.server();
    server.run_job(
        [&server, result, job = std::string(target)](yrserve::Backend &backend) {
            try {
                ServerDictionaries dicts(server, backend);
                *result = answer_api(job, dicts);
            } catch (const std::exception &) {
                result->status = 500;
                result->body = api_error_body(500, "internal error");
            }
        },
        [self = shared_from_this(), result] {
            if (result->retry)
                self->response_.set(http::field::retry_after, "2");
            self->answer(result->status, std::move(result->body), jsonType, true);
        });
}

// Every answer carries the same guards: the page's sources only (CSP), no
// sniffing of types, no framing, no referrer; the API's answers are never
// cached and are readable by another origin only when --cors names it.
void HttpSession::answer(unsigned status, std::string body, const char *contentType, bool api)
{
    const HttpPolicy &policy = listener_.options().policy;
    response_.result(status);
    response_.version(11);
    response_.set(http::field::server, "yrdic");
    if (contentType)
        response_.set(http::field::content_type, contentType);
    response_.set("Content-Security-Policy", contentSecurityPolicy);
    response_.set("X-Content-Type-Options", "nosniff");
    response_.set("X-Frame-Options", "DENY");
    response_.set("Referrer-Policy", "no-referrer");
    response_.set(http::field::cache_control, api ? "no-store" : "no-cache");
    if (api && !policy.corsOrigin.empty()) {
        // Sent even when this origin is not allowed, because the answer's headers depend on Origin
        // either way.
        response_.set(http::field::vary, "Origin");
        if (corsAllowed_) {
            response_.set(http::field::access_control_allow_origin, policy.corsOrigin);
            if (status == 204) {
                response_.set(http::field::access_control_allow_methods, "GET, HEAD");
                response_.set(http::field::access_control_max_age, "600");
            }
        }
    }
    // A stop() that came while the worker was busy takes effect here, and the client is told that
    // the connection will close.
    keepAlive_ = keepAlive_ && !stopping_;
    response_.keep_alive(keepAlive_);
    // A 204 has neither a body nor a Content-Length.
    if (status != 204) {
        // A HEAD answer names the length of the body that it leaves out.
        std::size_t length = body.size();
        response_.body() = head_ ? std::string() : std::move(body);
        response_.content_length(length);
    }
    auto took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began_);
    listener_.server().log().command(client_, logged_, static_cast<int>(status), took.count());
    write();
}

void HttpSession::write()
{
    stream_.expires_after(listener_.options().idle);
    // response_ must stay unchanged until this callback runs. It is then emptied, so that Allow or
    // Retry-After does not leak into the next answer.
    http::async_write(stream_, response_, [self = shared_from_this()](beast::error_code error, std::size_t) {
        self->busy_ = false;
        self->response_ = {};
        if (error || !self->keepAlive_)
            return self->close();
        self->read();
    });
}

void HttpSession::close()
{
    // release_socket() below leaves the stream without an open socket, so a second call ends here.
    if (!stream_.socket().is_open())
        return;
    stream_.expires_never();
    // Unread input (a request over a limit) would reset the connection and could take the answer with it.
    yrserve::close_gently(stream_.release_socket());
}
