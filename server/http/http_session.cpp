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
const char textType[] = "text/plain; charset=utf-8";
const char metricsType[] = "text/plain; version=0.0.4; charset=utf-8";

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

HttpSession::~HttpSession()
{
    listener_.forget(this);
    give_back();
}

void HttpSession::give_back()
{
    if (admitted_)
        listener_.server().release();
    admitted_ = false;
}

void HttpSession::start()
{
    read();
}

void HttpSession::refuse()
{
    listener_.server().log().warn(client_ + " refused: too many connections");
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
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(options.maxHeaderBytes + 4));
    parser_->body_limit(0); // the API takes no request bodies
    // Between requests the idle time applies; from a request's first byte on, the header deadline.
    deadlineSet_ = buffer_.size() > 0;
    stream_.expires_after(deadlineSet_ ? options.headers : options.idle);
    read_headers();
}

std::size_t HttpSession::headers_end() const
{
    std::string_view data(static_cast<const char *>(buffer_.data().data()), buffer_.size());
    data = data.substr(0, listener_.options().maxHeaderBytes + 4);
    std::size_t crlf = data.find("\r\n\r\n"), lf = data.find("\n\n");
    std::size_t end = std::min(crlf == std::string_view::npos ? crlf : crlf + 4, lf == std::string_view::npos ? lf : lf + 2);
    return end == std::string_view::npos ? 0 : end;
}

// The headers are read here, not by the parser, which applies its header limit to
// each read and so lets headers that trickle in grow without one.
void HttpSession::read_headers()
{
    if (headers_end() > 0)
        return parse();
    if (buffer_.size() > listener_.options().maxHeaderBytes)
        return on_read(http::error::header_limit);
    stream_.async_read_some(buffer_.prepare(4096), [self = shared_from_this()](beast::error_code error, std::size_t n) {
        self->buffer_.commit(n);
        if (error)
            return self->close();
        if (!self->deadlineSet_) {
            // Not renewed as bytes come: a client that trickles its headers is closed all the same.
            self->deadlineSet_ = true;
            self->stream_.expires_after(self->listener_.options().headers);
        }
        self->read_headers();
    });
}

void HttpSession::parse()
{
    http::async_read(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code error, std::size_t n) {
        self->bytesIn_ += n;
        self->on_read(error);
    });
}

unsigned HttpSession::oversized() const
{
    // A request line that does not end within the header limit is the target's fault.
    std::string_view data(static_cast<const char *>(buffer_.data().data()), buffer_.size());
    std::size_t end = data.find("\r\n");
    return end == std::string_view::npos || end > listener_.options().maxTargetBytes + 32 ? 414 : 431;
}

void HttpSession::on_read(beast::error_code error)
{
    if (error == http::error::end_of_stream || error == beast::error::timeout ||
        error == net::error::operation_aborted || error == net::error::connection_reset ||
        error == net::error::eof || (error && stopping_)) {
        return close();
    }
    busy_ = true;
    keepAlive_ = false;
    head_ = false;
    corsAllowed_ = false;
    began_ = std::chrono::steady_clock::now();
    logged_ = "(unreadable request)";
    if (error == http::error::header_limit) {
        unsigned status = oversized();
        return answer(status, api_error_body(status, status == 414 ? "request target too long" : "request headers too large"),
                      jsonType, true);
    }
    if (error == http::error::body_limit)
        return answer(413, api_error_body(413, "a request body is not taken"), jsonType, true);
    if (error)
        return answer(400, api_error_body(400, "bad request"), jsonType, true);
    handle(parser_->get());
}

void HttpSession::handle(const Request &request)
{
    const HttpOptions &options = listener_.options();
    const HttpPolicy &policy = options.policy;
    std::string_view target = request.target();
    logged_ = std::string(request.method_string()) + " " + std::string(target.substr(0, 200));
    keepAlive_ = request.keep_alive();
    head_ = request.method() == http::verb::head;
    auto origin = request.find(http::field::origin);
    corsAllowed_ = !policy.corsOrigin.empty() && origin != request.end() &&
                   (policy.corsOrigin == "*" || origin->value() == policy.corsOrigin);

    auto host = request.find(http::field::host);
    if (host == request.end())
        return answer(400, api_error_body(400, "the Host header is missing"), jsonType, true);
    // Two Host fields could name two servers to two readers of the request.
    if (request.count(http::field::host) > 1)
        return answer(400, api_error_body(400, "more than one Host header"), jsonType, true);
    for (const auto &field : request)
        if (field.name_string().find('\0') != std::string_view::npos ||
            field.value().find('\0') != std::string_view::npos)
            return answer(400, api_error_body(400, "a NUL byte in a header"), jsonType, true);
    if (target.find('\0') != std::string_view::npos)
        return answer(400, api_error_body(400, "a NUL byte in the target"), jsonType, true);
    if (!host_allowed(host->value(), policy))
        return answer(403, api_error_body(403, "this server answers only for its own address"), jsonType, true);
    if (target.size() > options.maxTargetBytes) {
        keepAlive_ = false; // a client that sends such requests is not kept
        return answer(414, api_error_body(414, "request target too long"), jsonType, true);
    }
    if (target.empty() || target.front() != '/')
        return answer(400, api_error_body(400, "bad request target"), jsonType, true);

    std::string_view path = target.substr(0, target.find('?'));
    bool api = path.substr(0, 5) == "/api/";
    if (request.method() == http::verb::options && api && corsAllowed_)
        return answer(204, {}, nullptr, true);
    if (request.method() != http::verb::get && !head_) {
        response_.set(http::field::allow, "GET, HEAD");
        return answer(405, api_error_body(405, "only GET and HEAD are answered"), jsonType, api);
    }
    if (path == "/healthz") {
        // For a load balancer: 200 while the server answers for at least one database.
        yrserve::Server &server = listener_.server();
        bool ready = false;
        for (const auto &db : *server.registry().snapshot())
            ready = ready || db->state() == yrserve::DbState::ready;
        bool up = ready && !server.stopping();
        return answer(up ? 200 : 503, up ? "ok\n" : "unavailable\n", textType, true);
    }
    if (path == "/metrics")
        return answer(200, listener_.server().metrics().text(listener_.server()), metricsType, true);
    if (!api) {
        const WebAsset *asset = find_web_asset(path);
        if (!asset)
            return answer(404, api_error_body(404, "not found"), jsonType, false);
        return answer(200, std::string(reinterpret_cast<const char *>(asset->data), asset->size),
                      asset->contentType, false);
    }

    // The look-up runs on a worker; the answer comes back on the loop.
    stream_.expires_never(); // the worker's time is not the client's idle time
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
        response_.set(http::field::vary, "Origin");
        if (corsAllowed_) {
            response_.set(http::field::access_control_allow_origin, policy.corsOrigin);
            if (status == 204) {
                response_.set(http::field::access_control_allow_methods, "GET, HEAD");
                response_.set(http::field::access_control_max_age, "600");
            }
        }
    }
    keepAlive_ = keepAlive_ && !stopping_;
    response_.keep_alive(keepAlive_);
    if (status != 204) {
        // A HEAD answer names the length of the body that it leaves out.
        std::size_t length = body.size();
        response_.body() = head_ ? std::string() : std::move(body);
        response_.content_length(length);
    }
    auto took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began_);
    listener_.server().log().command(client_, logged_, static_cast<int>(status), took.count());
    listener_.server().metrics().request(static_cast<int>(status), took.count() / 1000);
    write();
}

void HttpSession::write()
{
    stream_.expires_after(listener_.options().idle);
    http::async_write(stream_, response_, [self = shared_from_this()](beast::error_code error, std::size_t n) {
        self->busy_ = false;
        self->bytesOut_ += n;
        self->requests_++;
        self->response_ = {};
        if (error || !self->keepAlive_)
            return self->close();
        self->read();
    });
}

void HttpSession::close()
{
    if (!stream_.socket().is_open())
        return;
    if (requests_ > 0 || bytesIn_ > 0 || buffer_.size() > 0) {
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - opened_).count();
        char tail[128];
        snprintf(tail, sizeof tail, " closed: %d requests, %llu bytes in, %llu out, %.3f s", requests_,
                 (unsigned long long)bytesIn_, (unsigned long long)bytesOut_, seconds);
        listener_.server().log().info(client_ + tail);
    }
    stream_.expires_never();
    // Given back before the client can see the connection end, so that it finds the place
    // free when it connects again at once.
    give_back();
    // Unread input (a request over a limit) would reset the connection and could take the answer with it.
    yrserve::close_gently(stream_.release_socket());
}
