/*
 * Pins the exact text that TcpSocketOptions prints, with one object taken through three states:
 * nothing set, everything set, and enum values that have no name.
 */
#include "Network/TcpSocketOptions.h"

#include <sstream>

#include <gtest/gtest.h>

namespace tavrin {
namespace network {
namespace {

std::string Printed(const TcpSocketOptions& options) {
    std::ostringstream stream;
    options.Print(&stream);
    return stream.str();
}

TEST(TcpSocketOptionsTest, PrintsEveryFieldOrNotAvailable) {
    TcpSocketOptions options;
    EXPECT_EQ(
        "TcpSocketOptions[ReceiveBufferSizeInBytes=N/A, SendBufferSizeInBytes=N/A, TcpNoDelay=N/A, "
        "TlsHandshakeType=N/A]",
        Printed(options));
    options.ReceiveBufferSizeInBytes = 65536;
    // Zero is a set value: it has to print as 0, not as N/A.
    options.SendBufferSizeInBytes = 0;
    options.TcpNoDelay = TcpNoDelayOption::kOn;
    options.TlsHandshakeType = TlsHandshakeType::kTlsAsServer;
    EXPECT_EQ(
        "TcpSocketOptions[ReceiveBufferSizeInBytes=65536, SendBufferSizeInBytes=0, TcpNoDelay=On, "
        "TlsHandshakeType=kTlsAsServer]",
        Printed(options));
    // 7 and 9 match no enumerator, so the printer has to fall back to the type name and the
    // number.
    options.TcpNoDelay = static_cast<TcpNoDelayOption>(7);
    options.TlsHandshakeType = static_cast<TlsHandshakeType>(9);
    EXPECT_EQ(
        "TcpSocketOptions[ReceiveBufferSizeInBytes=65536, SendBufferSizeInBytes=0, "
        "TcpNoDelay=[Unknown tavrin::network::TcpNoDelayOption=7], "
        "TlsHandshakeType=[Unknown tavrin::network::TlsHandshakeType=9]]",
        Printed(options));
}

}  // namespace
}  // namespace network
}  // namespace tavrin
