/*
 * Runs a real server on a background thread and talks to it over loopback sockets. The constructor
 * loads the dictionaries, opens a listener, hands it over, and returns once the loop is handling
 * work. After that, on_loop and stop reach the server by posting to its loop. Client wraps one
 * blocking connection, and exchange uses it for a whole conversation in one call.
 */
#include "test_server.h"

#include <chrono>
#include <future>
#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/asio/post.hpp>

#include "dict_listener.h"

namespace fake {

using namespace yrserve;

std::shared_ptr<Data> sample_data()
{
    auto data = std::make_shared<Data>();
    // The entries keep the sort order Data asks for. Headwords and definition lines that start
    // with a dot exercise dot stuffing, and "went" exercises the redirect to "go".
    data->dicts["a.txt"] = {{".hack", "a line that begins with a dot"},
                            {"apple", "a round fruit"},
                            {"applet", "a small application"},
                            {"dog", "an animal"},
                            {"go", "to move"},
                            {"two words", "a headword with a space"},
                            {"went", "past of go"}};
    data->dicts["b.txt"] = {{"Apple", "B sense\n.dotted line\n."}, {"apple", "lower b"}};
    data->dicts["c.txt"] = {{"quote\"word", "a headword with a quote"}};
    return data;
}

std::vector<DbSettings> sample_specs()
{
    // The paths must equal the keys used in sample_data, or prepare reports them as unusable.
    return {DbSettings{"testa", "a.txt", 'E', "Test A", true}, DbSettings{"testb", "b.txt", 'F', "Test B", true},
            DbSettings{"testc", "c.txt", 'E', "Test \"C\" \\ db", true}};
}

TestServer::TestServer(std::shared_ptr<Data> data, Options options)
{
    // The samples step in only when the caller named neither dictionaries nor a config file.
    if (options.dicts.empty() && options.config_file.empty())
        options.dicts = sample_specs();
    if (options.threads == 0)
        options.threads = 4;
    const char *log = getenv("YRDIC_TEST_LOG"); // a file to watch a failing test by
    options.log_file = log ? log : "/dev/null";
    server_ = std::make_unique<Server>(options, factory(data));
    std::string error;
    if (!server_->load(error, false))
        throw std::runtime_error(error);
    // Port 0 lets the system pick a free one, so servers can run side by side. The number has to
    // be read before the listener is moved away.
    auto listener = DictListener::open(*server_, "127.0.0.1:0", error);
    if (!listener)
        throw std::runtime_error(error);
    port_ = listener->port();
    server_->add_listener(std::move(listener));
    std::promise<void> started;
    auto ready = started.get_future();
    thread_ = std::thread([this, &started] {
        // Posted before run() begins, this handler waits in the queue; that it executes proves the
        // loop is turning, which is what ready.wait() below waits for.
        boost::asio::post(server_->io(), [&started] { started.set_value(); });
        server_->run();
    });
    ready.wait();
}

// Blocks until f has run. It must not be called from the loop's own thread, which would wait for
// itself, nor after stop(), when nothing is left to run f.
void TestServer::on_loop(std::function<void()> f)
{
    std::promise<void> done;
    boost::asio::post(server_->io(), [&] {
        f();
        done.set_value();
    });
    done.get_future().wait();
}

void TestServer::stop()
{
    // The destructor calls stop() again after an explicit one, and joining a thread twice would
    // throw.
    if (stopped_)
        return;
    stopped_ = true;
    boost::asio::post(server_->io(), [this] { server_->stop(); });
    thread_.join();
}

TestServer::~TestServer()
{
    stop();
}

Client::Client(unsigned short port)
{
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // After a failure fd_ is -1, which makes the sending and reading loops end at once, with
    // nothing read.
    if (connect(fd_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        close(fd_);
        fd_ = -1;
    }
}

Client::~Client()
{
    if (fd_ >= 0)
        close(fd_);
}

void Client::send(const std::string &bytes)
{
    std::size_t sent = 0;
    while (fd_ >= 0 && sent < bytes.size()) {
        // The call may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed
        // peer into an error return instead of a signal that would end the test process.
        ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += std::size_t(n);
    }
}

void Client::done_sending()
{
    shutdown(fd_, SHUT_WR);
}

std::string Client::read_until(const std::string &tail, int seconds)
{
    std::string text;
    // One deadline covers the whole call, however many pieces arrive. On a timeout the text so far
    // is returned.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (fd_ >= 0) {
        // The tail must be the very end of what has arrived; if further bytes came in the same
        // piece, reading goes on.
        if (!tail.empty() && text.size() >= tail.size() &&
            text.compare(text.size() - tail.size(), tail.size(), tail) == 0)
            break;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, int(left.count())) <= 0)
            break;
        char buffer[65536];
        ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        text.append(buffer, std::size_t(n));
    }
    return text;
}

std::string Client::read_all(int seconds)
{
    // An empty tail is never matched, so only the close or the deadline ends the reading.
    return read_until(std::string(), seconds);
}

std::string Client::banner()
{
    std::string line;
    char c;
    // Reading single bytes leaves whatever follows the newline in the socket for the next read.
    while (fd_ >= 0 && recv(fd_, &c, 1, 0) == 1) {
        line += c;
        if (c == '\n')
            break;
    }
    return line;
}

std::string exchange(unsigned short port, const std::string &bytes)
{
    Client client(port);
    client.send(bytes);
    client.done_sending();
    std::string all = client.read_all();
    // The first CR LF ends the banner. Without one, all that came is returned.
    std::size_t end = all.find("\r\n");
    return end == std::string::npos ? all : all.substr(end + 2);
}

} // namespace fake
