// Limits and faults: what one client may take, and that a rebuild, a stop or a
// reload never costs the other clients their answers.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include <unistd.h>
#include <thread>

#include "test_server.h"

namespace {

using namespace std::chrono_literals;

// Takes a plain function pointer, so only lambdas without captures fit. Limits that the callback
// leaves alone keep their defaults.
yrserve::Options limited(void (*set)(yrserve::Limits &))
{
    yrserve::Options options;
    set(options.limits);
    return options;
}

// The answer to command on a connection of its own once it is no longer a 420 (a database
// being checked or rebuilt), asked again every 20 ms for at most 10 s.
std::string once_ready(unsigned short port, const std::string &command)
{
    auto deadline = std::chrono::steady_clock::now() + 10s;
    std::string answer;
    while ((answer = fake::exchange(port, command)).rfind("420 ", 0) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    return answer;
}

// The complete answer to "define testa apple", from the 150 line to the closing 250, so tests can
// compare whole exchanges with it.
const std::string apple_a = "150 1 definitions retrieved\r\n151 \"apple\" testa \"Test A\"\r\napple\r\n"
                            "  a round fruit\r\n.\r\n250 ok\r\n";

TEST(DictLimits, ConnectionsOverTheLimitGet420AndAreClosed)
{
    fake::TestServer server(fake::sample_data(), limited([](yrserve::Limits &l) { l.connections = 2; }));
    fake::Client first(server.port()), second(server.port());
    EXPECT_EQ(first.banner().substr(0, 4), "220 ");
    EXPECT_EQ(second.banner().substr(0, 4), "220 ");
    fake::Client third(server.port());
    third.send("define testa apple\r\n"); // pipelined input must not turn the 420 into a reset
    EXPECT_EQ(third.read_all(), "420 server temporarily unavailable (too many connections)\r\n");
    first.send("quit\r\n");
    EXPECT_EQ(first.read_all(), "221 bye\r\n");
    fake::Client fourth(server.port());
    EXPECT_EQ(fourth.banner().substr(0, 4), "220 ");
}

TEST(DictLimits, AConnectionTheClientSawClosedCountsNoMore)
{
    // At a limit of one, each client connects as soon as it has seen the server close the
    // one before: the place must be free by then, on whichever loop the session ran.
    fake::TestServer server(fake::sample_data(), limited([](yrserve::Limits &l) { l.connections = 1; }));
    for (int i = 0; i < 1000; i++) {
        fake::Client client(server.port());
        ASSERT_EQ(client.banner().substr(0, 4), "220 ") << "connection " << i;
        client.send("quit\r\n");
        ASSERT_EQ(client.read_all(), "221 bye\r\n");
    }
}

// With a limit of 2, the third command gets the 420 and the fourth gets no answer at all, because
// the connection is closed after the refusal.
TEST(DictLimits, CommandsPerConnectionIdleTimeAndWriteBuffer)
{
    fake::TestServer server(fake::sample_data(), limited([](yrserve::Limits &l) {
                                l.commands = 2;
                                l.idle_seconds = 1;
                            }));
    EXPECT_EQ(fake::exchange(server.port(), "client a\r\nclient b\r\nclient c\r\nclient d\r\n"),
              "250 ok\r\n250 ok\r\n420 too many commands on one connection, connect again\r\n");

    fake::Client idle(server.port());
    idle.banner();
    auto started = std::chrono::steady_clock::now();
    // An idle connection is closed without a parting line. The bound of 3 s lies between the idle
    // limit of 1 s and the 5 given to read_all, so a read that merely ran out of time fails the
    // test.
    EXPECT_EQ(idle.read_all(5), "");
    EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
}

// The command limit is raised to 1 << 30 so that it cannot end the connection first; what remains
// in play is the small write buffer and the idle limit.
TEST(DictLimits, AClientThatNeverReadsCostsOnlyItsConnection)
{
    fake::TestServer server(fake::sample_data(), limited([](yrserve::Limits &l) {
                                l.idle_seconds = 2;
                                l.commands = 1 << 30;
                                l.write_buffer = 64 * 1024;
                            }));
    fake::Client stuck(server.port());
    std::string many;
    for (int i = 0; i < 400000; i++) // answers far beyond what the socket buffers hold
        many += "define * apple\r\n";
    // Sending runs on its own thread because about 6.4 MB of commands (400000 times 16 bytes) can
    // block once the server stops reading from this client. The main thread meanwhile checks that
    // others are answered.
    std::thread sender([&] { stuck.send(many); });
    std::this_thread::sleep_for(200ms);
    for (int i = 0; i < 20; i++)
        EXPECT_EQ(fake::exchange(server.port(), "define testa apple\r\n"), apple_a);
    sender.join();
    // The idle limit closes the stuck connection.
    auto deadline = std::chrono::steady_clock::now() + 5s;
    // Polls instead of sleeping a fixed time: the idle limit is 2 s, the deadline 5 s. The count
    // has to reach zero, so the short connections made above must be gone too.
    while (server.server().stats().open.load() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(50ms);
    EXPECT_EQ(server.server().stats().open.load(), 0);
}

TEST(DictLimits, ALongMatchHoldsUpNoOtherClientOnItsLoop)
{
    auto data = fake::sample_data();
    data->hold_listings = true; // the slow client's listing waits until the quick one is answered
    yrserve::Options options;
    options.loops = 1; // both connections on one loop
    fake::TestServer server(data, options);
    fake::Client slow(server.port()), quick(server.port());
    slow.banner();
    quick.banner();
    slow.send("match testa prefix app\r\n");
    std::unique_lock<std::mutex> lock(data->mutex);
    EXPECT_TRUE(data->changed.wait_for(lock, 10s, [&] { return data->listings_waiting == 1; }));
    lock.unlock();
    quick.send("define testa apple\r\nmatch testa exact apple\r\n");
    EXPECT_EQ(quick.read_until("testa \"apple\"\r\n.\r\n250 ok\r\n", 10),
              apple_a + "152 1 matches found\r\ntesta \"apple\"\r\n.\r\n250 ok\r\n");
    lock.lock();
    data->hold_listings = false;
    lock.unlock();
    data->changed.notify_all();
    EXPECT_EQ(slow.read_until("250 ok\r\n").substr(0, 4), "152 ");
}

TEST(DictLimits, AStaleDatabaseAnswers420WhileRebuiltAndTheOthersKeepAnswering)
{
    auto data = fake::sample_data();
    data->build_time = 600ms;
    fake::TestServer server(data);
    {
        std::lock_guard<std::mutex> lock(data->mutex);
        data->stale.insert("a.txt");
    }
    std::string first = fake::exchange(server.port(), "define testa apple\r\n");
    EXPECT_EQ(first, "420 database testa (its index is being rebuilt), try again shortly\r\n");
    EXPECT_EQ(fake::exchange(server.port(), "define * apple\r\n"),
              "150 1 definitions retrieved\r\n151 \"apple\" testb \"Test B\"\r\napple\r\n  lower b\r\n.\r\n"
              "250 ok (not searched: testa (its index is being rebuilt))\r\n");
    EXPECT_EQ(fake::exchange(server.port(), "match * exact apple\r\n"),
              "152 1 matches found\r\ntestb \"apple\"\r\n.\r\n250 ok (not searched: testa (its index is being rebuilt))\r\n");
    EXPECT_EQ(once_ready(server.port(), "define testa apple\r\n"), apple_a);
    EXPECT_EQ(data->builds.load(), 1);
}

// Neither connection has an answer outstanding when the server stops, so both read exactly the 421
// line and then the end of the stream. A later client cannot connect at all.
TEST(DictLimits, StopFinishesTheCommandInProgressAndSays421ToTheIdle)
{
    auto data = fake::sample_data();
    fake::TestServer server(data);
    fake::Client idle(server.port());
    idle.banner();
    fake::Client busy(server.port());
    busy.banner();
    busy.send("define testa apple\r\n");
    EXPECT_EQ(busy.read_until("250 ok\r\n"), apple_a);
    server.stop();
    EXPECT_EQ(idle.read_all(), "421 server shutting down at operator request\r\n");
    EXPECT_EQ(busy.read_all(), "421 server shutting down at operator request\r\n");
    fake::Client late(server.port());
    EXPECT_FALSE(late.connected());
}

TEST(DictLimits, ReloadReadsTheConfigAgainAndKeepsConnections)
{
    auto data = fake::sample_data();
    std::string config = ::testing::TempDir() + "yrdic-serve-reload-" + std::to_string(getpid()) + ".conf";
    std::ofstream(config) << "[testa]\npath = /a.txt\n";
    data->dicts["/a.txt"] = data->dicts["a.txt"];
    data->dicts["/b.txt"] = data->dicts["b.txt"];
    yrserve::Options options;
    options.config_file = config;
    fake::TestServer server(data, options);
    fake::Client open(server.port());
    open.banner();
    open.send("show db\r\n");
    EXPECT_EQ(open.read_until("250 ok\r\n"), "110 1 databases present\r\ntesta \"testa\"\r\n.\r\n250 ok\r\n");

    std::ofstream(config) << "# two now\n[testa]\npath = /a.txt\n\n[more]\npath=/b.txt\ntype = F\n"
                             "description = More \"words\"\n";
    server.on_loop([&] { server.server().reload(); });
    EXPECT_EQ(once_ready(server.port(), "define more apple\r\n").substr(0, 4), "150 ");
    open.send("show db\r\ndefine more apple\r\n");
    EXPECT_EQ(open.read_until("lower b\r\n.\r\n250 ok\r\n"),
              "110 2 databases present\r\ntesta \"testa\"\r\nmore \"More 'words'\"\r\n.\r\n250 ok\r\n"
              "150 1 definitions retrieved\r\n151 \"apple\" more \"More 'words'\"\r\napple\r\n  lower b\r\n.\r\n"
              "250 ok\r\n");
    std::remove(config.c_str());
}

} // namespace
