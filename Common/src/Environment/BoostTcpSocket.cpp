/*
 * Closes an open descriptor on destruction and discards errors; a moved-from socket is not open
 * and is skipped.
 */
#include "Environment/BoostTcpSocket.h"

namespace tavrin {
namespace environment {

BoostTcpSocket::~BoostTcpSocket() {
    if (socket_.is_open()) {
        boost::system::error_code ignored;
        socket_.set_option(boost::asio::socket_base::linger(false, 0), ignored);
        socket_.close(ignored);
    }
}

}  // namespace environment
}  // namespace tavrin
