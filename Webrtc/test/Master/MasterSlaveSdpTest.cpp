#include "CommonTest/ExpectedDebugAssertions.h"
#include "Protocol/Sdp/SdpAttributeValueFactory.h"
#include "ProtocolTest/SdpCodecTestSupport.h"
#include "Webrtc/Master/MasterSlaveSdpGenerator.h"
#include "Webrtc/Master/SdpMasterSlaveVerifier.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace master {
namespace {

using protocol::sdp::Sdp;

const std::string kSession =
    "v=0\no=- 7 2 IN IP4 127.0.0.1\ns=-\nt=0 0\na=group:BUNDLE 0 1\na=msid-semantic: WMS s1\n"
    "a=ice-options:trickle\na=x-master-slave:42 5555 6666\n";

// One section of a joining connection's description: transport, codecs, direction and SSRC lines.
std::string Section(const std::string& media, const std::string& mid, const std::string& direction, uint32_t ssrc = 0,
                    const std::string& ufrag = "ufr1",
                    const std::string& candidates =
                        "a=candidate:1 1 udp 2113937151 192.0.2.1 4000 typ host\n"
                        "a=candidate:2 1 udp 2113937150 192.0.2.2 4001 typ host\n") {
    const bool audio = media == "audio";
    std::string text = "m=" + media + " 9 UDP/TLS/RTP/SAVPF " + (audio ? "111" : "96") +
                       "\nc=IN IP4 0.0.0.0\na=ice-ufrag:" + ufrag +
                       "\na=ice-pwd:pwdpwdpwdpwdpwdpwdpwdpwd\n"
                       "a=fingerprint:sha-256 "
                       "AA:BB:CC:DD:EE:FF:00:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD:EE:FF:00:11:22:33:44:55:66:77:"
                       "88:99\na=setup:actpass\na=mid:" +
                       mid + "\n" + candidates + (audio ? "a=rtpmap:111 opus/48000/2\n" : "a=rtpmap:96 VP8/90000\n");
    if (!direction.empty()) {
        text += "a=" + direction + "\n";
    }
    text += "a=rtcp-mux\na=x-sdp-origination:get-user-media\n";
    if (ssrc != 0) {
        text += "a=ssrc:" + std::to_string(ssrc) + " cname:master-cname\n";
        text += "a=ssrc:" + std::to_string(ssrc) + " msid:s1 t" + mid + "\n";
    }
    return text;
}

class MasterSlaveSdpTest : public ::testing::Test {
protected:
    std::shared_ptr<Sdp> Read(const std::string& text) const {
        auto sdp = support_.Read(text);
        EXPECT_NE(sdp, nullptr) << text;
        return sdp;
    }
    std::string Write(const std::shared_ptr<Sdp>& sdp) const {
        auto text = support_.Write(*sdp);
        EXPECT_TRUE(text.has_value());
        return text.value_or("");
    }
    bool Generate(const std::string& source, std::string* master, std::string* slave,
                  const std::string& ssrcSource = "") const {
        auto sdp = Read(source);
        std::shared_ptr<Sdp> masterSdp;
        std::shared_ptr<Sdp> slaveSdp;
        const bool generated =
            generator_.TryGenerate(sdp, sdp, ssrcSource.empty() ? sdp : Read(ssrcSource), &masterSdp, &slaveSdp);
        if (generated) {
            *master = Write(masterSdp);
            *slave = Write(slaveSdp);
        }
        return generated;
    }

    protocol::sdp::test::SdpCodecTestSupport support_;
    MasterSlaveSdpGenerator generator_{support_.objects.sdpBuilderFactory,
                                       support_.objects.mediaBuilderFactory,
                                       support_.objects.lineFactory,
                                       support_.objects.attributeValueFactory,
                                       std::make_shared<protocol::sdp::SsrcGenerator>(),
                                       std::make_shared<random::UuidGenerator>(),
                                       std::make_shared<random::AlphaNumericRandomStringGenerator>(),
                                       std::make_shared<logging::Logger>("MasterSlaveSdpTest", boost::none, false)};
    SdpMasterSlaveVerifier verifier_{std::make_shared<logging::Logger>("MasterSlaveSdpTest", boost::none, false)};
};

bool Contains(const std::string& text, const std::string& line) {
    return text.find(line) != std::string::npos;
}

TEST_F(MasterSlaveSdpTest, SplitsTransportFromMediaAndGivesTheSlaveOneApplicationSection) {
    std::string master;
    std::string slave;
    ASSERT_TRUE(Generate(kSession + Section("audio", "0", "sendonly", 1111) + Section("video", "1", "sendonly", 2222),
                         &master, &slave));

    // Master: every section with its codecs, the reduced profile and the SSRC lines; no transport.
    EXPECT_TRUE(Contains(master, "m=audio 9 RTP/AVPF 111\n")) << master;
    EXPECT_TRUE(Contains(master, "m=video 9 RTP/AVPF 96\n")) << master;
    EXPECT_TRUE(Contains(master, "a=rtpmap:111 opus/48000/2")) << master;
    EXPECT_TRUE(Contains(master, "a=ssrc:1111 cname:master-cname")) << master;
    EXPECT_TRUE(Contains(master, "a=ssrc:2222 msid:s1 t1")) << master;
    EXPECT_TRUE(Contains(master, "a=group:BUNDLE 0 1")) << master;
    EXPECT_TRUE(Contains(master, "a=sendonly")) << master;
    EXPECT_TRUE(Contains(master, "a=x-sdp-origination:masterSlave")) << master;
    for (const char* absent : {"ice-ufrag", "ice-pwd", "fingerprint", "candidate", "setup", "rtcp-mux", "ice-options",
                               "x-master-slave", "c=IN"}) {
        EXPECT_FALSE(Contains(master, absent)) << absent << "\n" << master;
    }

    // Slave: transport and one application section with the publishing SSRC.
    EXPECT_TRUE(Contains(slave, "m=application 1 UDP/TLS/RTP/SAVPF 120\n")) << slave;
    EXPECT_EQ(slave.find("m="), slave.rfind("m=")) << slave;
    for (const char* present : {"c=IN IP4 0.0.0.0", "a=ice-ufrag:ufr1", "a=fingerprint:sha-256", "a=setup:actpass",
                                "a=candidate:2 1 udp", "a=rtcp-mux", "a=ice-options:trickle",
                                "a=rtpmap:120 tavrin-data/90000", "a=sendrecv", "a=x-sdp-origination:masterSlave"}) {
        EXPECT_TRUE(Contains(slave, present)) << present << "\n" << slave;
    }
    for (const char* absent : {"opus", "VP8", "a=mid", "a=group", "a=sendonly", "ssrc:1111", "x-master-slave"}) {
        EXPECT_FALSE(Contains(slave, absent)) << absent << "\n" << slave;
    }
    std::smatch match;
    ASSERT_TRUE(std::regex_search(slave, match, std::regex("a=ssrc:5555 cname:([0-9A-Za-z]+)\n")));
    EXPECT_EQ(match[1].length(), 16);
    EXPECT_TRUE(std::regex_search(slave, std::regex("a=ssrc:5555 label:[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-")));

    // A second call draws a new cname and label.
    std::string secondMaster;
    std::string secondSlave;
    ASSERT_TRUE(Generate(kSession + Section("audio", "0", "sendonly", 1111) + Section("video", "1", "sendonly", 2222),
                         &secondMaster, &secondSlave));
    EXPECT_EQ(secondMaster, master);
    EXPECT_NE(secondSlave, slave);
}

TEST_F(MasterSlaveSdpTest, DirectionOfTheFirstSectionChoosesTheSlaveSsrc) {
    struct Case {
        std::string direction;
        std::string slaveSsrcLine;  // empty: no ssrc line at all
        bool masterHasSsrcs;
    };
    const std::vector<Case> cases = {
        {"sendonly", "a=ssrc:5555 cname:", true},
        {"recvonly", "a=ssrc:6666 cname:", false},
        {"inactive", "", false},
    };
    for (const auto& c : cases) {
        std::string master;
        std::string slave;
        ASSERT_TRUE(Generate(kSession + Section("audio", "0", c.direction, 1111), &master, &slave)) << c.direction;
        EXPECT_EQ(Contains(master, "a=ssrc:1111"), c.masterHasSsrcs) << c.direction << "\n" << master;
        if (c.slaveSsrcLine.empty()) {
            EXPECT_FALSE(Contains(slave, "a=ssrc:")) << c.direction << "\n" << slave;
        } else {
            EXPECT_TRUE(Contains(slave, c.slaveSsrcLine)) << c.direction << "\n" << slave;
        }
    }

    // sendrecv is allowed in an application section only; the master copies the SSRC source's lines.
    std::string master;
    std::string slave;
    const std::string application =
        "m=application 9 UDP/TLS/RTP/SAVPF 120\nc=IN IP4 "
        "0.0.0.0\na=ice-ufrag:ufr1\na=ice-pwd:pwdpwdpwdpwdpwdpwdpwdpwd\n"
        "a=rtpmap:120 tavrin-data/90000\na=rtpmap:121 tavrin-data/90000\na=sendrecv\na=ssrc:3333 cname:x\n";
    ASSERT_TRUE(Generate(kSession + application, &master, &slave));
    EXPECT_TRUE(Contains(master, "a=ssrc:3333 cname:x")) << master;
    EXPECT_TRUE(Contains(slave, "a=ssrc:6666 cname:")) << slave;
    EXPECT_EQ(slave.find("a=rtpmap:120"), slave.rfind("a=rtpmap:120")) << "one data rtpmap line\n" << slave;

    // The SSRC fields keep their low 32 bits.
    ASSERT_TRUE(Generate("v=0\no=- 7 2 IN IP4 127.0.0.1\ns=-\nt=0 0\na=x-master-slave:1 4294967297 2\n" +
                             Section("audio", "0", "sendonly", 1111),
                         &master, &slave));
    EXPECT_TRUE(Contains(slave, "a=ssrc:1 cname:")) << slave;
}

TEST_F(MasterSlaveSdpTest, RefusesSourcesWhoseSectionsCannotShareOneTransport) {
    const std::string reordered =
        "a=candidate:2 1 udp 2113937150 192.0.2.2 4001 typ host\n"
        "a=candidate:1 1 udp 2113937151 192.0.2.1 4000 typ host\n";
    struct Case {
        const char* name;
        std::string source;
        bool generated;
    };
    const std::vector<Case> cases = {
        {"two sendonly sections", kSession + Section("audio", "0", "sendonly") + Section("video", "1", "sendonly"),
         true},
        {"inactive beside sendonly", kSession + Section("audio", "0", "inactive") + Section("video", "1", "sendonly"),
         true},
        {"no sections", "v=0\no=- 7 2 IN IP4 127.0.0.1\ns=-\nt=0 0\na=x-master-slave:1 2 3\n", true},
        {"sendrecv in audio", kSession + Section("audio", "0", "sendrecv"), false},
        {"a section without direction", kSession + Section("audio", "0", "sendonly") + Section("video", "1", ""),
         false},
        {"directions differ", kSession + Section("audio", "0", "sendonly") + Section("video", "1", "recvonly"), false},
        {"user names differ",
         kSession + Section("audio", "0", "sendonly") + Section("video", "1", "sendonly", 0, "ufr2"), false},
        {"same candidates in another order",
         kSession + Section("audio", "0", "sendonly") + Section("video", "1", "sendonly", 0, "ufr1", reordered), false},
        {"no x-master-slave", "v=0\no=- 7 2 IN IP4 127.0.0.1\ns=-\nt=0 0\n" + Section("audio", "0", "sendonly"), false},
    };
    // Sending sections without SSRC lines are warned about and generated all the same.
    tavrin::test::ExpectedDebugAssertions expected;
    for (const auto& c : cases) {
        std::string master;
        std::string slave;
        EXPECT_EQ(Generate(c.source, &master, &slave), c.generated) << c.name;
    }
}

TEST_F(MasterSlaveSdpTest, ReadsTheMasterSlaveAttribute) {
    std::shared_ptr<protocol::sdp::SdpXMasterSlaveAttributeValue> attribute;
    ASSERT_TRUE(generator_.TryGetMasterSlaveAttribute(Read(kSession + Section("audio", "0", "sendonly")), &attribute));
    EXPECT_EQ(attribute->GetPeerConnectionId(), 42u);
    EXPECT_EQ(attribute->GetPublishingSsrc(), 5555u);
    EXPECT_EQ(attribute->GetSubscribingSsrc(), 6666u);
    EXPECT_FALSE(
        generator_.TryGetMasterSlaveAttribute(Read("v=0\no=- 7 2 IN IP4 127.0.0.1\ns=-\nt=0 0\n"), &attribute));
}

// A master description for the verifier: session lines, then sections of (m= line, direction, SSRCs).
std::string MasterText(const std::string& session, const std::vector<std::string>& sections) {
    std::string text = "v=0\no=- 7 2 IN IP4 127.0.0.1\ns=-\nt=0 0\n" + session;
    for (const auto& section : sections) {
        text += section;
    }
    return text;
}

std::string MasterSection(const std::string& direction, const std::vector<uint32_t>& ssrcs,
                          const std::string& port = "9") {
    std::string text = "m=audio " + port + " RTP/AVPF 111\na=rtpmap:111 opus/48000/2\n";
    if (!direction.empty()) {
        text += "a=" + direction + "\n";
    }
    for (uint32_t ssrc : ssrcs) {
        text += "a=ssrc:" + std::to_string(ssrc) + " cname:c\n";
    }
    return text;
}

TEST_F(MasterSlaveSdpTest, VerifiesMasterDescriptionPairs) {
    const std::string msid = "a=msid-semantic: WMS a b\n";
    const std::string groups = "a=group:BUNDLE 0 1\na=group:LS 0 1\n";
    struct Case {
        const char* name;
        std::string original;
        std::string fresh;
        bool match;
    };
    const std::vector<Case> cases = {
        {"identical", MasterText(msid, {MasterSection("sendonly", {1})}),
         MasterText(msid, {MasterSection("sendonly", {1})}), true},
        {"msid stream ids differ", MasterText(msid, {MasterSection("sendonly", {1})}),
         MasterText("a=msid-semantic: WMS c\n", {MasterSection("sendonly", {1})}), true},
        {"no msid-semantic", MasterText("", {MasterSection("sendonly", {1})}),
         MasterText("", {MasterSection("sendonly", {1})}), false},
        {"two msid-semantic lines", MasterText(msid + "a=msid-semantic: XMS c\n", {}),
         MasterText(msid + "a=msid-semantic: XMS c\n", {}), false},
        {"groups in another order", MasterText(groups + msid, {}),
         MasterText("a=group:LS 0 1\na=group:BUNDLE 0 1\n" + msid, {}), true},
        {"a group tag changed", MasterText(groups + msid, {}),
         MasterText("a=group:BUNDLE 0 1\na=group:LS 0 2\n" + msid, {}), false},
        {"section counts differ", MasterText(msid, {MasterSection("sendonly", {1}), MasterSection("sendonly", {2})}),
         MasterText(msid, {MasterSection("sendonly", {1})}), false},
        {"port differs", MasterText(msid, {MasterSection("sendonly", {1})}),
         MasterText(msid, {MasterSection("sendonly", {1}, "10")}), false},
        {"sendonly against recvonly, SSRCs not compared", MasterText(msid, {MasterSection("sendonly", {1})}),
         MasterText(msid, {MasterSection("recvonly", {2})}), true},
        {"sendrecv against inactive", MasterText(msid, {MasterSection("sendrecv", {1})}),
         MasterText(msid, {MasterSection("inactive", {1})}), false},
        {"direction against none", MasterText(msid, {MasterSection("sendrecv", {1})}),
         MasterText(msid, {MasterSection("", {1})}), false},
        {"no direction on either", MasterText(msid, {MasterSection("", {1})}),
         MasterText(msid, {MasterSection("", {2})}), true},
        {"SSRC sets in another order", MasterText(msid, {MasterSection("sendonly", {1, 2})}),
         MasterText(msid, {MasterSection("sendonly", {2, 1})}), true},
        {"SSRC sets differ", MasterText(msid, {MasterSection("sendonly", {1, 2})}),
         MasterText(msid, {MasterSection("sendonly", {1, 3})}), false},
        {"an SSRC on two lines", MasterText(msid, {MasterSection("sendonly", {7}) + "a=ssrc:7 msid:a b\n"}),
         MasterText(msid, {MasterSection("sendonly", {7})}), true},
        {"no sections", MasterText(msid, {}), MasterText(msid, {}), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(verifier_.TryVerifyMasterSdps(Read(c.original), Read(c.fresh)), c.match) << c.name;
        EXPECT_EQ(verifier_.TryVerifyMasterSdps(Read(c.fresh), Read(c.original)), c.match) << c.name << " reversed";
    }
}

TEST_F(MasterSlaveSdpTest, VerifierRefusesAMistypedAttributeValueWithoutThrowing) {
    // An msid-semantic line whose value is of another class.
    const auto good = Read(MasterText("a=msid-semantic: WMS a\n", {}));
    protocol::sdp::SdpBuilder builder(support_.objects.disposableFactory);
    builder.AddLineValue(support_.objects.lineFactory->CreateSdpAttributeLineValue(
        {protocol::sdp::SdpAttributeValueType::kMsidSemantic,
         std::make_shared<protocol::sdp::SdpXMasterSlaveAttributeValue>(1, 2, 3), boost::none}));
    std::shared_ptr<Sdp> mistyped;
    ASSERT_TRUE(builder.TryBuildSdp(&mistyped));
    EXPECT_FALSE(verifier_.TryVerifyMasterSdps(good, mistyped));
    EXPECT_FALSE(verifier_.TryVerifyMasterSdps(mistyped, good));
}

}  // namespace
}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
