/*
 * Checks the exact text printed for TcpSocketOptions with fields that are unset, set, or outside
 * their enumeration.
 */
#include "Common/Network/TcpSocketOptions.h"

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

TEST(TcpSocketOptionsPrintTest, UnknownValuesAndAllFields) {
    struct Case {
        const char* name;
        TcpSocketOptions options;
        const char* printed;
    };
    // Fills in each printed field. The send buffer size of 0 matters: a zero that was set must
    // print as 0, while only an unset field prints as N/A.
    TcpSocketOptions all;
    all.ReceiveBufferSizeInBytes = 131072;
    all.SendBufferSizeInBytes = 0;
    all.TcpNoDelay = TcpNoDelayOption::kOn;
    all.TlsHandshakeType = TlsHandshakeType::kTlsAsServer;
    // The casts make values without a named enumerator. Printing must still work and show the type
    // name with the raw number, 7 and 9 here.
    TcpSocketOptions unknown;
    unknown.TcpNoDelay = static_cast<TcpNoDelayOption>(7);
    unknown.TlsHandshakeType = static_cast<TlsHandshakeType>(9);
    // Off and kNone are choices in their own right and must not print like the unset fields of the
    // default case.
    TcpSocketOptions off;
    off.TcpNoDelay = TcpNoDelayOption::kOff;
    off.TlsHandshakeType = TlsHandshakeType::kNone;
    const Case cases[] = {
        {"default", TcpSocketOptions(),
         "TcpSocketOptions[ReceiveBufferSizeInBytes=N/A, SendBufferSizeInBytes=N/A, TcpNoDelay=N/A, "
         "TlsHandshakeType=N/A]"},
        {"all set", all,
         "TcpSocketOptions[ReceiveBufferSizeInBytes=131072, SendBufferSizeInBytes=0, TcpNoDelay=On, "
         "TlsHandshakeType=kTlsAsServer]"},
        {"off and none", off,
         "TcpSocketOptions[ReceiveBufferSizeInBytes=N/A, SendBufferSizeInBytes=N/A, TcpNoDelay=Off, "
         "TlsHandshakeType=kNone]"},
        {"unknown values", unknown,
         "TcpSocketOptions[ReceiveBufferSizeInBytes=N/A, SendBufferSizeInBytes=N/A, "
         "TcpNoDelay=[Unknown tavrin::network::TcpNoDelayOption=7], "
         "TlsHandshakeType=[Unknown tavrin::network::TlsHandshakeType=9]]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Printed(c.options), c.printed) << c.name;
    }
}

}  // namespace
}  // namespace network
}  // namespace tavrin
