/*
 * Checks the text that stream insertion produces for an ICE candidate and for two ICE state enums,
 * and that the mock classes can be created. The printing tests pass each value through one
 * template, which returns the streamed text as a string to compare.
 */
#include "WebrtcTest/MockIceAgent.h"
#include "WebrtcTest/MockMediaStreamBuilder.h"
#include "WebrtcTest/MockRtcPeerConnection.h"
#include "WebrtcTest/MockSdpRegistries.h"

#include "Webrtc/RtcIceCandidate.h"
#include "Webrtc/RtcIceConnectionStateType.h"
#include "Webrtc/RtcIceGatheringStateType.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tavrin {
namespace webrtc {
namespace {

template <typename T>
std::string PeerConnectionInterfacesPrinted(const T& value) {
    std::ostringstream stream;
    stream << value;
    return stream.str();
}

TEST(RtcIceCandidateTest, PrintsMidOrNotAvailable) {
    EXPECT_EQ(
        "RtcIceCandidate[candidate=candidate:0 1 udp 2130379007 192.0.2.7 50000 typ host generation 0, "
        "sdpMid=audio, sdpMLineIndex=3]",
        PeerConnectionInterfacesPrinted(RtcIceCandidate(
            "candidate:0 1 udp 2130379007 192.0.2.7 50000 typ host generation 0", std::string("audio"), 3)));
    // A mid of boost::none prints as N/A, while the line index 65535, the largest 16-bit value,
    // prints as an ordinary number.
    EXPECT_EQ("RtcIceCandidate[candidate=candidate:x, sdpMid=N/A, sdpMLineIndex=65535]",
              PeerConnectionInterfacesPrinted(RtcIceCandidate("candidate:x", boost::none, 65535)));
}

TEST(RtcIceStateTypeTest, PrintsEnumeratorsAndUnknownValues) {
    EXPECT_EQ("kGathering", PeerConnectionInterfacesPrinted(RtcIceGatheringStateType::kGathering));
    EXPECT_EQ("kCompleted", PeerConnectionInterfacesPrinted(RtcIceConnectionStateType::kCompleted));
    // The cast makes a value without an enumerator, so the printer has to fall back to the
    // qualified type name and the number.
    EXPECT_EQ("[Unknown tavrin::webrtc::RtcIceConnectionStateType=9]",
              PeerConnectionInterfacesPrinted(static_cast<RtcIceConnectionStateType>(9)));
}

TEST(PeerConnectionInterfacesTest, TestDoublesImplementEveryOperation) {
    // Declaring these objects is itself a check: a mock that left a pure virtual method
    // unimplemented would be abstract and would not compile.
    tavrin::webrtc::test::MockIceAgent iceAgent;
    tavrin::webrtc::test::MockMediaStreamBuilder builder;
    tavrin::webrtc::test::MockRtcPeerConnection connection;
    tavrin::webrtc::test::MockLocalSdpRegistry localRegistry;
    tavrin::webrtc::test::MockRemoteSdpRegistry remoteRegistry;
    EXPECT_CALL(builder, WithIceAgent(testing::_)).WillOnce(testing::ReturnRef(builder));
    EXPECT_EQ(&builder, &builder.WithIceAgent(nullptr));
}

}  // namespace
}  // namespace webrtc
}  // namespace tavrin
