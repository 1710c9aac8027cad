// One retriever for a connection's sections: through a factory's several-section form, which a
// factory with only the one-section form answers with the first section's retriever.
#include "Rtcp/ConnectionDtlsContextRetrieverFactory.h"

#include "Common/Crypto/Base64Codec.h"
#include "Common/Memory/BufferFactory.h"
#include "CommonTest/CapturedWarnings.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "Protocol/Rtp/DtlsContextRetrieverFromSdp.h"
#include "Protocol/Rtp/IDtlsContextRetrieverFactory.h"
#include "ProtocolTest/FakeDtlsContextRetriever.h"
#include "ProtocolTest/SdpCodecTestSupport.h"
#include "Rtp/NullDtlsContextRetriever.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace {

// Answers each section with a retriever of its own and records the sections asked for.
class OneSectionFactory final : public IDtlsContextRetrieverFactory {
public:
    // Overrides the one-section form only, so a call with several sections runs the base class's
    // own version, which is what the first test is after. The context manager is ignored and may
    // be null.
    std::shared_ptr<protocol::crypto::IDtlsContextRetriever> CreateDtlsContextRetriever(
        const std::shared_ptr<const dtls::IDtlsContextManager>&,
        const std::shared_ptr<sdp::SdpMedia>& media) const override {
        asked.push_back(media);
        return std::make_shared<protocol::test::FakeDtlsContextRetriever>();
    }

    // Mutable because the overridden method is const but has to record its calls.
    mutable std::vector<std::shared_ptr<sdp::SdpMedia>> asked;
};

class ConnectionDtlsContextRetrieverFactoryTest : public ::testing::Test {
protected:
    // The first section is unprotected and has no key; the second uses a secure profile and
    // carries a crypto line. Each test checks the result of the read before using it.
    ConnectionDtlsContextRetrieverFactoryTest()
        : sdp_(codec_.Read("v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n"
                           "m=audio 9 RTP/AVPF 0\r\nc=IN IP4 0.0.0.0\r\na=rtpmap:0 PCMU/8000\r\n"
                           "m=video 9 RTP/SAVPF 96\r\nc=IN IP4 0.0.0.0\r\na=rtpmap:96 VP8/90000\r\n"
                           "a=crypto:1 AES_CM_128_HMAC_SHA1_80 inline:PS1uQCVeeCFCanVmcjkpPywjNWhcYD0mXXtxaVBR\r\n")) {}

    // Must stay above sdp_, which is read with it during construction.
    const sdp::test::SdpCodecTestSupport codec_;
    const std::shared_ptr<sdp::Sdp> sdp_;
};

TEST_F(ConnectionDtlsContextRetrieverFactoryTest, AOneSectionFactoryGivesTheFirstSectionsRetriever) {
    ASSERT_NE(sdp_, nullptr);
    const auto factory = std::make_shared<OneSectionFactory>();
    const ConnectionDtlsContextRetrieverFactory connection(factory, nullptr);
    const auto retriever = connection.CreateDtlsContextRetriever(sdp_->GetSdpMedias());
    EXPECT_NE(std::dynamic_pointer_cast<protocol::test::FakeDtlsContextRetriever>(retriever), nullptr);
    // Two sections went in but only one was asked for, so the second is not even tried.
    ASSERT_EQ(factory->asked.size(), 1u);
    EXPECT_EQ(factory->asked[0], sdp_->GetSdpMedias()[0]);

    // Both helpers have to exist before the calls below, which log a warning and raise a debug
    // assertion for each unusable list.
    const tavrin::test::CapturedWarnings warnings;
    const tavrin::test::ExpectedDebugAssertions expected;
    // An empty list and a list whose only section is null get the same answer: a retriever object
    // that does nothing useful but is not a null pointer.
    for (const auto& sections :
         {std::vector<std::shared_ptr<sdp::SdpMedia>>{}, std::vector<std::shared_ptr<sdp::SdpMedia>>{nullptr}}) {
        EXPECT_NE(
            std::dynamic_pointer_cast<rtp::NullDtlsContextRetriever>(connection.CreateDtlsContextRetriever(sections)),
            nullptr);
    }
    // One assertion and one warning per list, so two lists give two of each. The warnings are
    // counted once by source file and once by text, so moving that file or rewording the message
    // changes the numbers here.
    EXPECT_EQ(expected.Count(), 2u);
    EXPECT_EQ(warnings.Count("Protocol/src/Rtcp/IDtlsContextRetrieverFactory.cpp"), 2u);
    EXPECT_EQ(warnings.Count("Trying to create dtls context retriever with no SDPs"), 2u);
    // Still the one request from the first call: neither bad list got as far as the one-section
    // form.
    EXPECT_EQ(factory->asked.size(), 1u);
}

TEST_F(ConnectionDtlsContextRetrieverFactoryTest, TheSectionsReachTheSeveralSectionChoice) {
    ASSERT_NE(sdp_, nullptr);
    // Uses the real factory, which can be created directly in spite of its interface-like name and
    // takes a Base64 codec, the encoding of the inline key in a crypto line.
    const ConnectionDtlsContextRetrieverFactory connection(
        std::make_shared<rtp::IDtlsContextRetrieverFactory>(
            std::make_shared<tavrin::crypto::Base64Codec>(std::make_shared<const memory::BufferFactory>())),
        nullptr);
    // The last section is protected and keyed: its key, not the unprotected first section's none.
    const tavrin::test::UnthrottledWarnings unthrottled;
    const tavrin::test::ExpectedDebugAssertions expected;
    const auto retriever = connection.CreateDtlsContextRetriever(sdp_->GetSdpMedias());
    // Checks the kind of retriever and not the key in it; the retriever is printed only if the
    // check fails.
    EXPECT_NE(std::dynamic_pointer_cast<rtp::DtlsContextRetrieverFromSdp>(retriever), nullptr) << *retriever;
    // Debug assertions are raised on this path too, although it ends with a usable kind of
    // retriever, so they have to be expected before the call.
    EXPECT_EQ(expected.Count(), 2u);
}

}  // namespace
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
