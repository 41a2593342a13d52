// A server on 127.0.0.1 over the in-memory backend, run on a thread of its own,
// and a plain socket client to talk to it.
#ifndef YRDIC_TESTS_SERVER_TEST_SERVER_H
#define YRDIC_TESTS_SERVER_TEST_SERVER_H

#include <memory>
#include <string>
#include <thread>

#include "fake_backend.h"
#include "server.h"

namespace fake {

// The dictionaries most tests use: testa (E), testb (F), testc (E, a
// description with quotes and a headword with one).
std::shared_ptr<Data> sample_data();
std::vector<yrserve::DbSettings> sample_specs();

class TestServer {
public:
    explicit TestServer(std::shared_ptr<Data> data, yrserve::Options options = yrserve::Options());
    ~TestServer(); // stops the server and waits for its loop to end
    unsigned short port() const { return port_; }
    yrserve::Server &server() { return *server_; }
    // Runs f on the server's loop.
    void on_loop(std::function<void()> f);
    // Stops the server and waits until run() returned.
    void stop();

private:
    std::unique_ptr<yrserve::Server> server_;
    std::thread thread_;
    unsigned short port_ = 0;
    bool stopped_ = false;
};

// A blocking client on one connection; every wait gives up after a few seconds.
class Client {
public:
    explicit Client(unsigned short port);
    ~Client();
    void send(const std::string &bytes);
    // Ends the sending side: the server answers what was sent, then closes.
    void done_sending();
    // Reads until text ends with tail (or the connection closes, or time runs out).
    std::string read_until(const std::string &tail, int seconds = 5);
    // Reads until the server closes the connection.
    std::string read_all(int seconds = 5);
    // Reads the banner line.
    std::string banner();
    bool connected() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Sends bytes at once after connecting (before the banner), half-closes and
// returns all that came back after the banner line.
std::string exchange(unsigned short port, const std::string &bytes);

} // namespace fake

#endif
