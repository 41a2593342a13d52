// Closing a connection without losing its last answer.
#ifndef YRDIC_SERVER_GENTLE_CLOSE_H
#define YRDIC_SERVER_GENTLE_CLOSE_H

#include <boost/asio/ip/tcp.hpp>

namespace yrserve {

// Ends the sending side of socket, whose answers are written, and reads and
// drops what the client still sends until it closes or two seconds pass; then
// closes. Closing at once with unread input would reset the connection, and
// the reset can destroy the last answer before the client reads it.
void close_gently(boost::asio::ip::tcp::socket socket);

} // namespace yrserve

#endif
