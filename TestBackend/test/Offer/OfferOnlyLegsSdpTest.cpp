#include "OfferOnlyLegs.h"

#include "ProtocolTest/SdpCodecTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace tavrin {
namespace testbackend {
namespace {

// The SDK's own description reader takes the least offers that the backend makes (an independent
// WebRTC stack answers them in the backend's peer tests) and refuses the broken one of the fault knob.
TEST(OfferOnlyLegsSdpTest, TheClientsDescriptionReaderTakesBothOffers) {
    const protocol::sdp::test::SdpCodecTestSupport support;
    std::string fingerprint = "sha-256 ";
    for (int index = 0; index < 32; ++index) {
        fingerprint += index == 0 ? "A0" : ":A0";
    }
    EXPECT_FALSE(support.Read("this is no session description"));
    OfferOnlyLegs legs(fingerprint);
    for (const bool upload : {true, false}) {
        const auto offer = legs.CreateOffer("stream-1", upload, upload ? "" : "stream-0");
        const auto sdp = support.Read(offer);
        ASSERT_TRUE(sdp) << offer;
        const auto written = support.Write(*sdp);
        ASSERT_TRUE(written);
        EXPECT_NE(written->find(upload ? "a=recvonly" : "a=sendonly"), std::string::npos) << *written;
    }
}

}  // namespace
}  // namespace testbackend
}  // namespace tavrin
