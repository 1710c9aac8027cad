/*
 * Checks which payloads the FEC encoder gives to its strategy and how the FEC settings are read
 * from a session description. The encoder tests plug in a counting strategy, so the sink's output
 * and the counter together show which path each payload took, once for shared pointers and once
 * for moved containers. The options tests assemble a description as text, parse it and pass its
 * first media section to CreateFecOptions.
 */
#include "Common/Disposable/DisposableFactory.h"
#include "Common/Logging/Logger.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadContainer.h"
#include "Protocol/Rtp/Fec/FecOptions.h"
#include "Protocol/Sdp/Sdp.h"
#include "Protocol/Sdp/SdpMedia.h"
#include "Protocol/Sdp/SdpObjectFactory.h"
#include "Rtp/Fec/FecEncoder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {
namespace {

using pipeline::MediaType;
using pipeline::Payload;
using pipeline::PayloadContainer;

std::shared_ptr<Payload> Make(MediaType type, uint64_t sequenceNumber) {
    return pipeline::PayloadBuilder().WithMediaType(type).WithSequenceNumber(sequenceNumber).BuildPayload();
}

// Holds the RTP payloads it is given and lets every second one through.
template <typename T>
class EveryOtherStrategy : public IFecEncodingStrategy<T> {
public:
    // The counter goes up before the test, so the first payload is withheld and the second goes
    // through. T is itself a reference type; std::forward keeps a const reference as it is and
    // passes a container on as an rvalue, which a sink taking PayloadContainer&& requires.
    void AddPayload(T payload, const pipeline::MediaSinkHandler2<T>& sink) override {
        ++seen;
        if (seen % 2 == 0) {
            sink(std::forward<T>(payload));
        }
    }
    size_t seen = 0;
};

TEST(FecEncoderTest, HandsRtpToTheStrategyAndPassesEverythingElse) {
    using Shared = const std::shared_ptr<Payload>&;
    const auto strategy = std::make_shared<EveryOtherStrategy<Shared>>();
    const auto encoder = std::make_shared<FecEncoder<Shared>>(strategy);
    std::vector<uint64_t> out;
    const pipeline::MediaSinkHandler2<Shared> sink(
        [&out](const std::shared_ptr<Payload>& payload) { out.push_back(payload->GetSequenceNumber()); });
    encoder->ApplyFilter(Make(MediaType::kRtp, 1), sink);
    encoder->ApplyFilter(Make(MediaType::kRtcp, 2), sink);
    encoder->ApplyFilter(Make(MediaType::kRtp, 3), sink);
    encoder->ApplyFilter(Make(MediaType::kControl, 4), sink);
    // Payload 1 is the strategy's first and stays behind, 3 is its second and comes out. 2 and 4
    // are RTCP and control and reach the sink without it.
    EXPECT_EQ(out, (std::vector<uint64_t>{2, 3, 4}));
    // Output alone would not show whether the strategy had also been given the other types; a
    // count of two does.
    EXPECT_EQ(strategy->seen, 2u);

    // A new strategy starts at zero, so 5 is withheld and 7 passes, while the SRTCP payload 6 goes
    // straight to the sink.
    const auto containerStrategy = std::make_shared<EveryOtherStrategy<PayloadContainer&&>>();
    const auto containerEncoder = std::make_shared<FecEncoder<PayloadContainer&&>>(containerStrategy);
    std::vector<uint64_t> containerOut;
    const pipeline::MediaSinkHandler2<PayloadContainer&&> containerSink([&containerOut](PayloadContainer&& container) {
        containerOut.push_back(container.payload->GetSequenceNumber());
    });
    containerEncoder->ApplyFilter(PayloadContainer(Make(MediaType::kRtp, 5)), containerSink);
    containerEncoder->ApplyFilter(PayloadContainer(Make(MediaType::kSrtcp, 6)), containerSink);
    containerEncoder->ApplyFilter(PayloadContainer(Make(MediaType::kRtp, 7)), containerSink);
    EXPECT_EQ(containerOut, (std::vector<uint64_t>{6, 7}));
}

class FecOptionsTest : public ::testing::Test {
protected:
    // Parses a description with one video section and returns that section. Where a line goes
    // decides its level: sessionLines stand before the m= line and mediaLines after it. The
    // factories are static, so they are built at the first call and shared by later ones;
    // disposableFactory comes first because the other is built from it.
    std::shared_ptr<sdp::SdpMedia> Section(const std::string& mediaLines, const std::string& sessionLines = "") {
        static const auto disposableFactory = std::make_shared<disposable::DisposableFactory>();
        static const sdp::SdpObjectFactory factory(
            std::make_shared<const sdp::SdpBuilderFactory>(disposableFactory),
            std::make_shared<const sdp::SdpMediaBuilderFactory>(disposableFactory),
            std::make_shared<const sdp::SdpLineFactory>(),
            std::make_shared<logging::Logger>("FecOptionsTest", boost::none, false));
        const std::string text = "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n" + sessionLines +
                                 "m=video 9 UDP/TLS/RTP/SAVPF 96 116 117\r\nc=IN IP4 0.0.0.0\r\n" + mediaLines;
        EXPECT_TRUE(factory.GetStringReaderWriter()->TryFromString(text, &sdp_)) << text;
        return sdp_ == nullptr ? nullptr : sdp_->GetSdpMedias().at(0);
    }

    // Holds the most recently parsed description after Section() has returned; the next call
    // overwrites it.
    std::shared_ptr<sdp::Sdp> sdp_;
};

TEST_F(FecOptionsTest, ReadsPayloadTypesAndTheSectionsOwnTuningValues) {
    const std::string vp8 = "a=rtpmap:96 VP8/90000\r\n";
    const std::string red = "a=rtpmap:116 red/90000\r\n";
    const std::string ulpfec = "a=rtpmap:117 ulpfec/90000\r\n";
    // Both payload types are needed. Here ulpfec is missing and a tuning value does not make up
    // for it; in the next check red is missing.
    EXPECT_FALSE(FecOptions::CreateFecOptions(Section(vp8 + red + "a=x-fec-redundancy-ratio:0.5\r\n")));
    EXPECT_FALSE(FecOptions::CreateFecOptions(Section(vp8 + ulpfec)));

    const auto plain = FecOptions::CreateFecOptions(Section(vp8 + red + ulpfec, "a=x-fec-redundancy-ratio:0.5\r\n"));
    ASSERT_TRUE(plain);
    // If the type were absent, value_or(0) would give 0 and the comparison would fail, with no
    // access to an empty optional.
    EXPECT_EQ(plain->redPayloadType.value_or(0), 116u);
    EXPECT_EQ(plain->fecPayloadType.value_or(0), 117u);
    EXPECT_FALSE(plain->redundancyRatio);  // the session level is not read
    EXPECT_FALSE(plain->minimumPayloadsToEncode);
    EXPECT_FALSE(plain->minimumFramesToEncode);

    const auto tuned = FecOptions::CreateFecOptions(
        Section(vp8 + red + ulpfec +
                "a=x-fec-redundancy-ratio:0.25\r\na=x-fec-minimum-payloads-to-encode:12\r\n"
                "a=x-fec-minimum-frames-to-encode:3\r\n"));
    ASSERT_TRUE(tuned);
    // Exact comparison works because 0.25 is a power of two and has an exact binary form.
    EXPECT_EQ(tuned->redundancyRatio.value_or(0), 0.25);
    EXPECT_EQ(tuned->minimumPayloadsToEncode.value_or(0), 12u);
    EXPECT_EQ(tuned->minimumFramesToEncode.value_or(0), 3u);
}

}  // namespace
}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
