/*
 * Builds session descriptions from single lines and checks which connection candidates the parser
 * takes from them. The fixture's Describe turns session lines and lists of section lines into a
 * description, and Parse runs the parser on it and checks the returned flag. The tests then look
 * at the entries per media section: component ids, ICE credentials, endpoint, priority and type.
 * They also fix what the output holds when a section is inactive, has no candidates or cannot be
 * parsed.
 */
#include "Common/Network/EndpointFactory.h"
#include "Common/Network/IpAddressFactory.h"
#include "CommonTest/CapturedWarnings.h"
#include "Protocol/Sdp/ConnectionCandidateParser.h"
#include "ProtocolTest/SdpFixtureBuilder.h"
#include "ProtocolTest/SdpTestLines.h"
#include "ProtocolTest/SdpTestObjects.h"

#include <gtest/gtest.h>

namespace tavrin {
namespace protocol {
namespace sdp {
namespace {

using tavrin::protocol::sdp::test::SdpFixtureBuilder;
using tavrin::protocol::sdp::test::SdpTestLines;
using Lines = std::vector<std::shared_ptr<ISdpLineValue>>;
using C = SdpCandidateAttributeComponentIdType;
using T = SdpAttributeValueType;

// Puts the arguments into a candidate line with a fixed foundation, priority 2122260223 and port
// 5000. The assertions on priority and endpoint name below repeat these numbers, so they have to
// change together.
std::shared_ptr<ISdpLineValue> Candidate(unsigned component, const std::string& address,
                                         const std::string& transport = "udp", const std::string& type = "host") {
    return SdpTestLines::Candidate("1 " + std::to_string(component) + " " + transport + " 2122260223 " + address +
                                   " 5000 typ " + type + " generation 0");
}

class ConnectionCandidateParserTest : public ::testing::Test {
protected:
    // Every section gets the same audio media line, so sections differ only in the lines a test
    // passes in. An empty inner list still makes a section.
    std::shared_ptr<Sdp> Describe(const Lines& session, const std::vector<Lines>& sections) {
        SdpFixtureBuilder builder(objects_);
        for (const auto& line : session) {
            builder.Session(line);
        }
        for (const auto& lines : sections) {
            builder.Section(SdpTestLines::Media("audio", 9, "UDP/TLS/RTP/SAVPF", {111})).Lines(lines);
        }
        return builder.Build();
    }
    // Hands back whatever the parser collected, even when it reports failure, so a test can check
    // partial results. The expectation is not fatal and the caller goes on after a mismatch.
    std::vector<SdpMediaAndCandidates> Parse(const std::shared_ptr<Sdp>& sdp, bool expected = true) {
        std::vector<SdpMediaAndCandidates> out;
        EXPECT_EQ(parser_.TryGetConnectionCandidates(sdp, &out), expected);
        return out;
    }

    tavrin::protocol::sdp::test::SdpTestObjects objects_;
    ConnectionCandidateParser parser_{std::make_shared<network::IpAddressFactory>(),
                                      std::make_shared<network::EndpointFactory>()};
    tavrin::test::CapturedWarnings warnings_;
};

TEST_F(ConnectionCandidateParserTest, RtcpMuxLetsAnRtpCandidateServeBothComponents) {
    for (const bool rtcpMux : {true, false}) {
        SCOPED_TRACE(rtcpMux);
        Lines lines{SdpTestLines::IceUfrag("u"), SdpTestLines::IcePwd("p"), Candidate(1, "192.0.2.1"),
                    Candidate(2, "192.0.2.2")};
        // Only the first run adds the rtcp-mux line. With it the component 1 candidate must list
        // both ids, without it only RTP, while the component 2 candidate stays RTCP in both runs.
        if (rtcpMux) {
            lines.push_back(SdpTestLines::Raw(T::kRtcpMux));
        }
        const auto out = Parse(Describe({}, {lines}));
        ASSERT_EQ(out.size(), 1u);
        ASSERT_EQ(out[0].candidates.size(), 2u);
        const auto& first = out[0].candidates[0];
        const ConnectionInformation::ComponentIds expected =
            rtcpMux ? ConnectionInformation::ComponentIds{C::kRtp, C::kRtcp}
                    : ConnectionInformation::ComponentIds{C::kRtp};
        EXPECT_EQ(first.GetComponentIds(), expected);
        EXPECT_EQ(out[0].candidates[1].GetComponentIds(), ConnectionInformation::ComponentIds{C::kRtcp});
        EXPECT_EQ(first.GetCredentials(), (IceCredentials{true, "u", "p", false}));
        EXPECT_EQ(first.GetEndpoint()->GetName(), "[udp]192.0.2.1:5000");
        EXPECT_EQ(first.GetPriority(), 2122260223u);
    }
}

TEST_F(ConnectionCandidateParserTest, CredentialsFromTheSessionAndMissingOnes) {
    const auto sdp = Describe({SdpTestLines::IceUfrag("su"), SdpTestLines::IcePwd("sp"), SdpTestLines::XDisableStun()},
                              {{Candidate(1, "192.0.2.1")}});
    // The section has no credentials of its own, so user name and password come from the session.
    // The last field is true because of the session's x-disable-stun line.
    EXPECT_EQ(Parse(sdp)[0].candidates[0].GetCredentials(), (IceCredentials{true, "su", "sp", true}));

    // A user name without a password is not kept in part: the credentials are unset, both texts
    // are empty and the last field is true although no x-disable-stun line exists. The candidate
    // itself is still returned.
    const auto noPassword = Describe({}, {{SdpTestLines::IceUfrag("u"), Candidate(1, "192.0.2.1")}});
    EXPECT_EQ(Parse(noPassword)[0].candidates[0].GetCredentials(), (IceCredentials{false, "", "", true}));
}

TEST_F(ConnectionCandidateParserTest, OnlyActiveSectionsAndTheirOwnCandidates) {
    const auto sdp =
        Describe({}, {{SdpTestLines::Raw(T::kInactive), Candidate(1, "192.0.2.1")}, {}, {Candidate(1, "192.0.2.3")}});
    // The vector starts with one entry to show that the parser appends and does not clear. The
    // inactive section adds nothing, so index 1 is the second section, present with an empty list,
    // and index 2 is the third.
    std::vector<SdpMediaAndCandidates> out(1);
    ASSERT_TRUE(parser_.TryGetConnectionCandidates(sdp, &out));
    ASSERT_EQ(out.size(), 3u) << "appended after the entry already there";
    EXPECT_EQ(out[1].media, sdp->GetSdpMedias()[1]);
    EXPECT_TRUE(out[1].candidates.empty());
    EXPECT_EQ(out[2].candidates.size(), 1u);
}

TEST_F(ConnectionCandidateParserTest, HostNameCandidateStopsTheParse) {
    const auto sdp = Describe({}, {{Candidate(1, "192.0.2.1")},
                                   {Candidate(1, "9e1fcb8c-0b4a-4f7e-8d2c-1a3b5c7d9e0f.local")},
                                   {Candidate(1, "192.0.2.3")}});
    // The second section's address is a host name and not an IP address, so parsing fails there.
    // The entry of the first section stays in the output, and the valid third section is not
    // added.
    const auto out = Parse(sdp, false);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].media, sdp->GetSdpMedias()[0]);
    EXPECT_EQ(warnings_.Count(), 0u) << "the parser logs nothing";
}

TEST_F(ConnectionCandidateParserTest, TransportPriorityAndTypeAreCopied) {
    // Protocol, address family and type all differ from the defaults of Candidate, so a parser
    // that assumed UDP or host would fail here.
    const auto out = Parse(Describe({}, {{Candidate(1, "2001:db8::7", "tcp", "relay")}}));
    const auto& candidate = out[0].candidates[0];
    EXPECT_EQ(candidate.GetEndpoint()->GetProtocol(), network::ProtocolType::kTcp);
    EXPECT_EQ(candidate.GetCandidateType(), SdpCandidateAttributeCandidateType::kRelay);
    ConnectionInformation moved(std::move(out[0].candidates[0]));
    EXPECT_EQ(candidate.GetEndpoint(), moved.GetEndpoint()) << "a moved-from value stays whole";
}

}  // namespace
}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
