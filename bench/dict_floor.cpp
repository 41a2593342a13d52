// The floor of a DICT server on this machine: a peer that does no work at all.
// It greets each connection and answers every line at once with "552 no
// match", one write per line, with TCP_NODELAY, on a thread per connection, so
// that what dict_load measures against it is the loopback round trip and the
// client alone. No server can answer faster than this.
//
//   dict_floor --port P        (listens on 127.0.0.1 until killed)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

void serve(int fd)
{
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    const std::string banner = "220 floor <mime> <0.0@floor>\r\n", answer = "552 no match\r\n";
    bool open = send(fd, banner.data(), banner.size(), MSG_NOSIGNAL) > 0;
    char chunk[65536];
    while (open) {
        ssize_t n = recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            break;
        for (ssize_t i = 0; i < n && open; i++)
            if (chunk[i] == '\n')
                open = send(fd, answer.data(), answer.size(), MSG_NOSIGNAL) > 0;
    }
    close(fd);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3 || std::strcmp(argv[1], "--port") != 0) {
        std::fprintf(stderr, "usage: dict_floor --port P\n");
        return 2;
    }
    int listener = socket(AF_INET, SOCK_STREAM, 0), one = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(std::atoi(argv[2])));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || listen(listener, 256) != 0) {
        std::perror("dict_floor");
        return 2;
    }
    for (;;) {
        int fd = accept(listener, nullptr, nullptr);
        if (fd >= 0)
            std::thread(serve, fd).detach();
    }
}
