// Every RTCP packet of the interoperability corpus (aiortc's and pion's, with Chrome's REMB, transport
// feedback and extended reports) through the receive path to streams that own every SSRC: the
// events each publishes, and no file, malformed or not, makes it throw.
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/FragmentedBytes.h"
#include "CommonTest/InteropCorpus.h"
#include "CommonTest/SettableTimeProvider.h"
#include "Protocol/Rtcp/SingleSourceRtcpSourceRetriever.h"
#include "Rtcp/Parsing/RtcpMessageReaderFactory.h"
#include "Rtcp/RtcpBufferToPipelinePayloadConverter.h"
#include "Rtcp/RtcpMessageToPipelinePayloadConverter.h"
#include "Rtcp/RtcpSourceFactory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace {

using Counts = std::map<std::string, int>;

// Stands for a connection without encryption, as the corpus holds plain RTCP: it reports itself as
// not enabled, has no keys to give and forgets any it is told. The two getters return false
// without touching their output.
class Clear final : public protocol::crypto::IDtlsContextRetriever {
public:
    void Print(std::ostream* stream) const override { *stream << "Clear"; }
    bool IsEnabled() const override { return false; }
    bool TryGetProtectionProfilesAndCryptoKeys(
        protocol::crypto::CryptoType, std::vector<protocol::crypto::ProtectionProfileAndCryptoKey>*) const override {
        return false;
    }
    bool TryGetVerifiedProtectionProfileAndCryptoKey(protocol::crypto::CryptoType,
                                                     protocol::crypto::ProtectionProfileAndCryptoKey*) const override {
        return false;
    }
    void SetVerifiedProtectionProfileAndCryptoKey(protocol::crypto::CryptoType,
                                                  const protocol::crypto::ProtectionProfileAndCryptoKey&) override {}
};

// Stands for a stream being received and counts what reaches it, under a short key per kind of
// event. The map gets a key at the first event of its kind, so it holds no zero entries and stays
// empty when nothing was published. The counts are not owned and must outlive this object.
class CountingOrigin final : public IRtcpSourceOrigin {
public:
    explicit CountingOrigin(Counts* counts) : counts_(counts) {}
    void PublishSenderReport(const std::shared_ptr<parsing::RtcpSenderReportPacket>&) override { ++(*counts_)["SR"]; }
    void PublishBye(const std::shared_ptr<parsing::RtcpGoodbyePacket>&) override { ++(*counts_)["BYE"]; }
    void PublishTavrinTemporaryMaximumMediaStreamBitRateNotification(
        const TavrinTemporaryMaximumMediaStreamBitRateNotification&) override {
        ++(*counts_)["TMMBN"];
    }
    // Differs from the identifier of CountingSubscription, so the two streams are not the same
    // one.
    rtp::StreamIdentifier GetIdentifier() const override { return rtp::StreamIdentifier(1); }
    // The disposable handed over is not kept: it is destroyed when the call ends.
    void AddDisposable(std::unique_ptr<disposable::IDisposable>) override {}

private:
    Counts* const counts_;
};

// Stands for a stream being sent to a subscriber, the side that reports and requests from the
// receiver are meant for. Picture loss indications and full intra requests both arrive as KEY, so
// the counts do not tell them apart. It writes to the same map as CountingOrigin in the test, with
// other keys.
class CountingSubscription final : public IRtcpSourceSubscription {
public:
    explicit CountingSubscription(Counts* counts) : counts_(counts) {}
    void Print(std::ostream* stream) const override { *stream << "CountingSubscription"; }
    void PublishReceiverReport(const ReceiverReport&) override { ++(*counts_)["RR"]; }
    void PublishKeyFrameRequest(const KeyFrameRequest&) override { ++(*counts_)["KEY"]; }
    void PublishResendPacketRequest(const rtp::ResendPacketRequest&) override { ++(*counts_)["RESEND"]; }
    void PublishTemporaryMaximumMediaStreamBitRate(const TemporaryMaximumMediaStreamBitRateRequest&) override {
        ++(*counts_)["TMMBR"];
    }
    rtp::SubscriptionStreamIdentifier GetStreamSubscriptionId() const override {
        return rtp::SubscriptionStreamIdentifier(7);
    }
    rtp::StreamIdentifier GetIdentifier() const override { return rtp::StreamIdentifier(2); }
    void AddDisposable(std::unique_ptr<disposable::IDisposable>) override {}

private:
    Counts* const counts_;
};

// Names the origin of the buffer for the converter, which asks for something printable.
class Printable final : public system::IPrintable {
public:
    void Print(std::ostream* stream) const override { *stream << "corpus"; }
};

TEST(RtcpReceivePathCorpusTest, EveryFileGivesItsEventsAndNothingThrows) {
    // A row lists all events of its file, because the maps are compared whole: an extra kind of
    // event fails as much as a missing one. The sender report of aiortc_rtcp_sr.bin carries a
    // report block, yet gives SR alone and no RR; a full intra request gives one KEY per entry, so
    // two entries give two.
    const std::map<std::string, Counts> expected = {
        {"aiortc_rtcp_bye.bin", {{"BYE", 1}}},      {"aiortc_rtcp_psfb_pli.bin", {{"KEY", 1}}},
        {"aiortc_rtcp_rr.bin", {{"RR", 1}}},        {"aiortc_rtcp_sr.bin", {{"SR", 1}}},
        {"pion_fir_two_entries.bin", {{"KEY", 2}}}, {"pion_compound_sr_sdes.bin", {{"SR", 1}}},
    };
    const auto folder = tavrin::test::InteropCorpus("rtcp");
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        files.push_back(entry.path());
    }
    // The directory is listed in no particular order; sorting makes each run take the files in the
    // same order.
    std::sort(files.begin(), files.end());
    // Without this floor an empty folder would skip the loop and its checks.
    ASSERT_GE(files.size(), 30u);
    const auto bufferFactory = std::make_shared<memory::BufferFactory>();
    parsing::RtcpMessageReaderFactory readers{bufferFactory};
    const auto clock = std::make_shared<tavrin::test::SettableTimeProvider>();
    const auto logger = std::make_shared<logging::Logger>("RtcpReceivePathCorpusTest", boost::none, false);
    const RtcpSourceFactory sources{
        bufferFactory,
        std::make_shared<pipeline::PayloadPipelineFactory2<RtcpPayloadFlow>>(logger),
        std::make_shared<PipelinePayloadToRtcpMessageConverter>(readers.GetDecryptedCompoundMessageReader()),
        std::make_shared<RtcpAuthenticationTagCalculatorFactory>(bufferFactory),
        std::make_shared<rtp::RtpKeyDerivationCalculatorFactory>(bufferFactory),
        std::make_shared<rtp::RtpPayloadCryptographerFactory>(bufferFactory),
        readers.GetEncryptedMessageReader(),
        readers.GetIndexWriter(),
        clock,
        logger};
    // The first half of the path, from bytes to a pipeline payload. It shares the readers and the
    // clock with the sources, which take the payload from there.
    const RtcpBufferToPipelinePayloadConverter fromBuffer{
        readers.GetEncryptedMessageReader(), readers.GetDecryptedCompoundMessageReader(),
        std::make_shared<RtcpMessageToPipelinePayloadConverter>(readers.GetDecryptedCompoundMessageWriter(), clock),
        bufferFactory};
    const auto retriever = std::make_shared<Clear>();
    const std::shared_ptr<const system::IPrintable> source = std::make_shared<Printable>();
    int withEvents = 0;
    for (const auto& file : files) {
        const std::string name = file.filename().string();
        SCOPED_TRACE(name);
        // Declared before the pipeline and the registration, so it is destroyed after them: the
        // counting streams inside the pipeline hold a raw pointer to it. New counts for each file
        // keep one file's events out of the next one's.
        Counts counts;
        std::shared_ptr<RtcpSourceFactory::Pipeline> pipeline;
        std::unique_ptr<disposable::IDisposable> registration;
        // A new pipeline per file with two feeding sources: the first hands events to the origin,
        // the second to the subscription. Each is given a retriever holding one single stream.
        ASSERT_TRUE(sources.TryCreateRtcpSourcePipeline(
            std::nullopt, retriever, nullptr, logger,
            {sources.CreateStreamOriginFeedingRtcpSource(
                 std::make_shared<SingleSourceRtcpSourceRetriever<IRtcpSourceOrigin>>(
                     std::make_shared<CountingOrigin>(&counts)),
                 logger),
             sources.CreateStreamSubscriptionFeedingRtcpSource(
                 std::make_shared<SingleSourceRtcpSourceRetriever<IRtcpSourceSubscription>>(
                     std::make_shared<CountingSubscription>(&counts)),
                 {}, nullptr, logger)},
            &pipeline, &registration));
        std::ifstream stream(file, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
        const memory::Buffer2 buffer = tavrin::crypto::test::MakeFragmented({bytes});
        // Malformed files may trip debug assertions on their way through, which would otherwise
        // fail the test. It is made after the pipeline, so an assertion during the set-up still
        // counts as a failure.
        tavrin::test::ExpectedDebugAssertions malformedIsReported;
        std::shared_ptr<pipeline::Payload> payload;
        // A refused file gives no payload and so no events; it ends the iteration with empty
        // counts, which is no failure unless the file has a row in the table.
        if (fromBuffer.TryBuildMessage(memory::Buffer2View<const uint8_t*>(buffer), retriever, source, &payload)) {
            EXPECT_NO_THROW(pipeline->ApplyFilters(payload));
        }
        // Read directly after ApplyFilters, so the events have to be published before that call
        // returns.
        withEvents += counts.empty() ? 0 : 1;
        const auto found = expected.find(name);
        if (found != expected.end()) {
            EXPECT_EQ(counts, found->second);
        }
    }
    // The table names six files, so at least four others have to publish something too; this
    // notices when events of a kind without a row stop arriving.
    EXPECT_GE(withEvents, 10) << "most files name reports or feedback a stream acts on";
}

}  // namespace
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
