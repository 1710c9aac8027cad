/*
 * Checks the printed text of UdpSocketOptions and that its sizes start out absent.
 */
#include "Common/Network/UdpSocketOptions.h"

#include <sstream>

#include <gtest/gtest.h>

namespace tavrin {
namespace network {
namespace {

std::string UdpSocketOptionsPrinted(const UdpSocketOptions& options) {
    std::ostringstream stream;
    options.Print(&stream);
    return stream.str();
}

TEST(UdpSocketOptionsTest, DefaultsAreAbsentAndPrintAsNotAvailable) {
    const UdpSocketOptions options;
    EXPECT_FALSE(options.ReceiveBufferSizeInBytes);
    EXPECT_FALSE(options.SendBufferSizeInBytes);
    EXPECT_EQ("UdpSocketOptions[ReceiveBufferSizeInBytes=N/A, SendBufferSizeInBytes=N/A]",
              UdpSocketOptionsPrinted(options));
    // The defaults are constants beside the fields and are not stored in them, so a new object
    // still prints N/A for both sizes.
    EXPECT_EQ(1122304u, UdpSocketOptions::kDefaultReceiveBufferSize);
    EXPECT_EQ(32768u, UdpSocketOptions::kDefaultSendBufferSize);
}

TEST(UdpSocketOptionsTest, PrintsGivenSizes) {
    UdpSocketOptions options;
    options.ReceiveBufferSizeInBytes = 262144;
    // Present but zero, so it prints 0; only an absent size prints N/A.
    options.SendBufferSizeInBytes = 0;
    EXPECT_EQ("UdpSocketOptions[ReceiveBufferSizeInBytes=262144, SendBufferSizeInBytes=0]",
              UdpSocketOptionsPrinted(options));
}

}  // namespace
}  // namespace network
}  // namespace tavrin
