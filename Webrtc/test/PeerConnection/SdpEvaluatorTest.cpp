#include "Webrtc/SdpEvaluator.h"

#include "Protocol/Sdp/SdpAttributeValueType.h"
#include "Protocol/Sdp/SdpSetupAttributeRoleType.h"

#include "CommonTest/CapturingLogSink.h"
#include "ProtocolTest/SdpCodecTestSupport.h"
#include "ProtocolTest/SdpTestObjects.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

namespace tavrin {
namespace webrtc {
namespace test {
namespace {

using protocol::sdp::Sdp;
using protocol::sdp::SdpAttributeValueType;

const std::string kHeader = "v=0\no=- 1 1 IN IP4 127.0.0.1\ns=-\nt=0 0\n";
const std::string kCrypto = "a=crypto:1 AES_CM_128_HMAC_SHA1_80 inline:keyA\n";

std::string SdpEvaluatorSection(const std::string& lines, const std::string& protocol = "RTP/AVPF",
                                const std::string& media = "audio") {
    return "m=" + media + " 9 " + protocol + " 111\na=rtpmap:111 opus/48000/2\n" + lines;
}

class SdpEvaluatorTest : public ::testing::Test {
protected:
    std::shared_ptr<Sdp> Read(const std::string& text) const {
        auto sdp = codec_.Read(text);
        EXPECT_NE(sdp, nullptr) << text;
        return sdp;
    }

    const protocol::sdp::test::SdpTestObjects objects_;
    const protocol::sdp::test::SdpCodecTestSupport codec_;
    const SdpEvaluator evaluator_{objects_.sdpBuilderFactory,
                                  std::make_shared<logging::Logger>("SdpEvaluatorTest", boost::none, false)};
};

// Every rule as one row: the offer section, the answer section and the Warn text of a refusal
// (empty when the pair is accepted).
TEST_F(SdpEvaluatorTest, SectionPairsAreAcceptedOrRefusedByTheirRule) {
    const std::string dtls = "UDP/TLS/RTP/SAVPF";
    const struct {
        const char* name;
        std::string offer;
        std::string answer;
        std::string refusal;
    } cases[] = {
        {"sendrecv answered recvonly", SdpEvaluatorSection("a=sendrecv\n"), SdpEvaluatorSection("a=recvonly\n"), ""},
        {"sendonly answered recvonly", SdpEvaluatorSection("a=sendonly\n"), SdpEvaluatorSection("a=recvonly\n"), ""},
        {"recvonly answered sendonly", SdpEvaluatorSection("a=recvonly\n"), SdpEvaluatorSection("a=sendonly\n"), ""},
        {"recvonly answered inactive", SdpEvaluatorSection("a=recvonly\n"), SdpEvaluatorSection("a=inactive\n"), ""},
        {"inactive answered inactive", SdpEvaluatorSection("a=inactive\n"), SdpEvaluatorSection("a=inactive\n"), ""},
        {"media types differ", SdpEvaluatorSection("a=sendrecv\n"),
         SdpEvaluatorSection("a=sendrecv\n", "RTP/AVPF", "video"),
         "Media type in the Offer SDP [audio] has to match media type in the Answer SDP [video]"},
        {"two directions offered", SdpEvaluatorSection("a=sendrecv\na=inactive\n"), SdpEvaluatorSection("a=sendrecv\n"),
         "The Offer SDP should set only one of the following flags: sendonly flag [false], recvonly flag [false], "
         "sendrecv flag [true], inactive flag [true]"},
        {"no direction answered", SdpEvaluatorSection("a=sendrecv\n"), SdpEvaluatorSection(""),
         "The Answer SDP should set only one of the following flags: sendonly flag [false], recvonly flag [false], "
         "sendrecv flag [false], inactive flag [false]"},
        {"sendonly both ways", SdpEvaluatorSection("a=sendonly\n"), SdpEvaluatorSection("a=sendonly\n"),
         "Send/Recv type of the Offer SDP [sendonly] should be different from the send/recv type of the Answer SDP "
         "[sendonly]"},
        {"recvonly both ways", SdpEvaluatorSection("a=recvonly\n"), SdpEvaluatorSection("a=recvonly\n"),
         "Send/Recv type of the Offer SDP [recvonly] should be different from the send/recv type of the Answer SDP "
         "[recvonly]"},
        {"inactive answered sendrecv", SdpEvaluatorSection("a=inactive\n"), SdpEvaluatorSection("a=sendrecv\n"),
         "The offer/answer SDP configuration [offer sendonly flag [false], offer recvonly flag [false], offer sendrecv "
         "flag [false], offer inactive flag [trueanswer sendonly flag [false], answer recvonly flag [false], answer "
         "sendrecv flag [true], answer inactive flag [false] is not acceptable"},
        {"sendonly answered sendrecv", SdpEvaluatorSection("a=sendonly\n"), SdpEvaluatorSection("a=sendrecv\n"),
         "The offer/answer SDP configuration [offer sendonly flag [true], offer recvonly flag [false], offer sendrecv "
         "flag [false], offer inactive flag [falseanswer sendonly flag [false], answer recvonly flag [false], answer "
         "sendrecv flag [true], answer inactive flag [false] is not acceptable"},
        {"crypto only in the answer", SdpEvaluatorSection("a=sendrecv\n"),
         SdpEvaluatorSection("a=sendrecv\n" + kCrypto),
         "The answer sdp shouldn't have a crypto entry if the offer doesn't have one."},
        {"encrypted answer without setup", SdpEvaluatorSection("a=sendrecv\na=setup:actpass\n", dtls),
         SdpEvaluatorSection("a=sendrecv\n", dtls),
         "The setup attribute is required if there is not a crypto defined and encryption is enabled."},
        {"inactive answer without setup", SdpEvaluatorSection("a=sendrecv\na=setup:actpass\n", dtls),
         SdpEvaluatorSection("a=inactive\n", dtls), ""},
        {"actpass answered actpass", SdpEvaluatorSection("a=sendrecv\na=setup:actpass\n", dtls),
         SdpEvaluatorSection("a=sendrecv\na=setup:actpass\n", dtls),
         "The offer setup attribute [actpass] and answer setup attribute [actpass] don't follow RFC mandates."},
        {"active answered active", SdpEvaluatorSection("a=sendrecv\na=setup:active\n", dtls),
         SdpEvaluatorSection("a=sendrecv\na=setup:active\n", dtls),
         "The offer setup attribute [active] and answer setup attribute [active] don't follow RFC mandates."},
        {"actpass answered active", SdpEvaluatorSection("a=sendrecv\na=setup:actpass\n", dtls),
         SdpEvaluatorSection("a=sendrecv\na=setup:active\n", dtls), ""},
        {"plain profile needs no setup", SdpEvaluatorSection("a=sendrecv\n"), SdpEvaluatorSection("a=sendrecv\n"), ""},
    };
    for (const auto& c : cases) {
        tavrin::test::CapturingLogSink sink;
        const auto offer = Read(kHeader + c.offer);
        const auto answer = Read(kHeader + c.answer);
        std::shared_ptr<Sdp> evaluatedOffer;
        std::shared_ptr<Sdp> evaluatedAnswer;
        const bool accepted = evaluator_.TryEvaluate(offer, answer, &evaluatedOffer, &evaluatedAnswer);
        EXPECT_EQ(accepted, c.refusal.empty()) << c.name;
        if (c.refusal.empty()) {
            EXPECT_EQ(evaluatedAnswer, answer) << c.name << ": the answer is never rebuilt";
        } else {
            EXPECT_TRUE(sink.Contains(c.refusal)) << c.name;
            EXPECT_EQ(evaluatedOffer, nullptr) << c.name;
            EXPECT_EQ(evaluatedAnswer, nullptr) << c.name;
        }
    }
}

TEST_F(SdpEvaluatorTest, DifferentSectionCountsAreRefusedWithBothNumbers) {
    tavrin::test::CapturingLogSink sink;
    std::shared_ptr<Sdp> evaluatedOffer;
    std::shared_ptr<Sdp> evaluatedAnswer;
    EXPECT_FALSE(evaluator_.TryEvaluate(
        Read(kHeader + SdpEvaluatorSection("a=sendrecv\n") + SdpEvaluatorSection("a=sendrecv\n")),
        Read(kHeader + SdpEvaluatorSection("a=sendrecv\n")), &evaluatedOffer, &evaluatedAnswer));
    EXPECT_TRUE(
        sink.Contains("The number of media sections in the Offer SDP [2] isn't equal to the number of media "
                      "sections in the Answer SDP [1]"));
    EXPECT_EQ(evaluatedOffer, nullptr);
}

TEST_F(SdpEvaluatorTest, UnchangedPairKeepsTheOfferObject) {
    for (const auto& sections : {std::string(), SdpEvaluatorSection("a=sendrecv\n")}) {
        const auto offer = Read(kHeader + sections);
        const auto answer = Read(kHeader + sections);
        std::shared_ptr<Sdp> evaluatedOffer;
        std::shared_ptr<Sdp> evaluatedAnswer;
        ASSERT_TRUE(evaluator_.TryEvaluate(offer, answer, &evaluatedOffer, &evaluatedAnswer));
        EXPECT_EQ(evaluatedOffer, offer);
        EXPECT_EQ(evaluatedAnswer, answer);
    }
}

// A dropped crypto and an inactive answer are carried into a rebuilt offer, which keeps the offer's
// registrations; the answer itself is untouched.
TEST_F(SdpEvaluatorTest, OfferIsRebuiltWithoutDroppedCryptoAndInactiveWhereAnswered) {
    auto offer = Read(kHeader + SdpEvaluatorSection("a=sendrecv\n" + kCrypto) + SdpEvaluatorSection("a=sendonly\n"));
    const auto answer = Read(kHeader + SdpEvaluatorSection("a=sendrecv\n") + SdpEvaluatorSection("a=inactive\n"));
    bool disposed = false;
    offer->GetSdpMedias()[0]->AddDisposableRegistration(
        objects_.disposableFactory->CreateAllDisposable([&disposed] { disposed = true; }));

    std::shared_ptr<Sdp> evaluatedOffer;
    std::shared_ptr<Sdp> evaluatedAnswer;
    ASSERT_TRUE(evaluator_.TryEvaluate(offer, answer, &evaluatedOffer, &evaluatedAnswer));
    ASSERT_NE(evaluatedOffer, offer);
    EXPECT_EQ(evaluatedAnswer, answer);
    const auto& medias = evaluatedOffer->GetSdpMedias();
    ASSERT_EQ(medias.size(), 2u);
    EXPECT_FALSE(medias[0]->ContainsAttributeLines(SdpAttributeValueType::kCrypto));
    EXPECT_TRUE(medias[0]->ContainsAttributeLines(SdpAttributeValueType::kSendRecv));
    EXPECT_TRUE(medias[1]->ContainsAttributeLines(SdpAttributeValueType::kInactive));
    EXPECT_FALSE(medias[1]->ContainsAttributeLines(SdpAttributeValueType::kSendOnly));
    EXPECT_TRUE(offer->GetSdpMedias()[0]->ContainsAttributeLines(SdpAttributeValueType::kCrypto))
        << "the offer itself is not changed";

    offer.reset();
    EXPECT_FALSE(disposed) << "the rebuilt offer holds the offer's registrations";
    evaluatedOffer.reset();
    EXPECT_TRUE(disposed);
}

TEST_F(SdpEvaluatorTest, SendrecvOfferAnsweredInactiveKeepsItsSendrecvLine) {
    const auto offer = Read(kHeader + SdpEvaluatorSection("a=sendrecv\n"));
    const auto answer = Read(kHeader + SdpEvaluatorSection("a=inactive\n"));
    std::shared_ptr<Sdp> evaluatedOffer;
    std::shared_ptr<Sdp> evaluatedAnswer;
    ASSERT_TRUE(evaluator_.TryEvaluate(offer, answer, &evaluatedOffer, &evaluatedAnswer));
    const auto& media = evaluatedOffer->GetSdpMedias().at(0);
    EXPECT_TRUE(media->ContainsAttributeLines(SdpAttributeValueType::kInactive));
    EXPECT_TRUE(media->ContainsAttributeLines(SdpAttributeValueType::kSendRecv));
}

// A later section's refusal wins over an earlier section's rebuild: nothing is handed out.
TEST_F(SdpEvaluatorTest, RefusalAfterARebuildLeavesTheOutParametersUntouched) {
    const auto offer =
        Read(kHeader + SdpEvaluatorSection("a=sendrecv\n" + kCrypto) + SdpEvaluatorSection("a=sendonly\n"));
    const auto answer = Read(kHeader + SdpEvaluatorSection("a=sendrecv\n") + SdpEvaluatorSection("a=sendonly\n"));
    std::shared_ptr<Sdp> evaluatedOffer;
    std::shared_ptr<Sdp> evaluatedAnswer;
    EXPECT_FALSE(evaluator_.TryEvaluate(offer, answer, &evaluatedOffer, &evaluatedAnswer));
    EXPECT_EQ(evaluatedOffer, nullptr);
    EXPECT_EQ(evaluatedAnswer, nullptr);
}

TEST(SdpSetupAttributeRoleTypePrinterTest, KnownAndUnknownValues) {
    std::ostringstream stream;
    stream << protocol::sdp::SdpSetupAttributeRoleType::kHoldconn << " "
           << static_cast<protocol::sdp::SdpSetupAttributeRoleType>(7);
    EXPECT_EQ(stream.str(), "holdconn [Unknown tavrin::protocol::sdp::SdpSetupAttributeRoleType=7]");
}

}  // namespace
}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
