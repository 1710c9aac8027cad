// Every packet of a compound read from the wire reaches the updaters of its kind: SR {200}, RR {201},
// and a Generic NACK {205, FMT 1} only, never those of {205} without an FMT.
#include "CommonTest/FragmentedBytes.h"
#include "CommonTest/HexBytes.h"
#include "Rtcp/Parsing/RtcpMessageReaderFactory.h"
#include "Rtcp/StatisticsUpdatingRtcpSource.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace {

using Key = IRtcpStatisticsUpdater::PayloadTypeKey;

// Keeps the payload type of each packet it is given, in arrival order, so that the test can
// compare whole sequences. The key is fixed at construction, and it is all the source has to
// choose by.
class RecordingUpdater final : public IRtcpStatisticsUpdater {
public:
    RecordingUpdater(Key key, std::string name) : key_(std::move(key)), name_(std::move(name)) {}
    void Print(std::ostream* stream) const override { *stream << name_; }
    PayloadTypeKey GetPayloadTypeKey() const override { return key_; }
    void Update(const std::shared_ptr<pipeline::Payload>&,
                const std::shared_ptr<parsing::IRtcpPacket>& packet) override {
        types.push_back(static_cast<int>(packet->GetPayloadType()));
    }
    std::vector<int> types;

private:
    const Key key_;
    const std::string name_;
};

TEST(StatisticsUpdatingRtcpSourceTest, PacketsReachTheUpdatersOfTheirKindOnly) {
    const auto bufferFactory = std::make_shared<memory::BufferFactory>();
    parsing::RtcpMessageReaderFactory readers{bufferFactory};
    // Three packets back to back, with the header length counting 32-bit words less one: 0006 is
    // 28 bytes, 0007 is 32 and 0003 is 16. The second header byte gives the type, c8, c9 and cd
    // being 200, 201 and 205. In 81cd the low five bits of 81 are the FMT, 1.
    const memory::Buffer2 buffer = tavrin::crypto::test::MakeFragmented(
        {tavrin::crypto::test::FromHex("80c80006 11223344 00000001 00000002 00000003 00000004 00000005 "
                                       "81c90007 11223344 0a0a0a0a 00000000 00000000 00000000 00000000 00000000 "
                                       "81cd0003 11223344 0a0a0a0a 00640005")});
    std::shared_ptr<parsing::RtcpDecryptedCompoundMessage> message;
    // ASSERT rather than EXPECT, because the rest of the test works on the message that this call
    // fills in.
    ASSERT_TRUE(readers.GetDecryptedCompoundMessageReader()->TryBuildMessage(
        memory::Buffer2View<const uint8_t*>(buffer), 0, &message));

    const auto sr = std::make_shared<RecordingUpdater>(Key{parsing::RtcpPayloadType::kSenderReport, boost::none}, "SR");
    const auto rr =
        std::make_shared<RecordingUpdater>(Key{parsing::RtcpPayloadType::kReceiverReport, boost::none}, "RR");
    const auto nack =
        std::make_shared<RecordingUpdater>(Key{parsing::RtcpPayloadType::kTransportLayerFeedback, uint64_t{1}}, "NACK");
    // Same payload type as the NACK packet but FMT 3, so a match on 205 alone would wrongly reach
    // it.
    const auto tmmbr = std::make_shared<RecordingUpdater>(
        Key{parsing::RtcpPayloadType::kTransportLayerFeedback, uint64_t{3}}, "TMMBR");
    const auto anyFeedback =
        std::make_shared<RecordingUpdater>(Key{parsing::RtcpPayloadType::kTransportLayerFeedback, boost::none}, "205");
    const auto retriever = std::make_shared<RtcpStatisticsRetriever>();
    // The source is built on a retriever that is still empty. The updaters added further down must
    // be found by this same source, so the set may not be fixed at construction.
    StatisticsUpdatingRtcpSource source(retriever);
    std::ostringstream empty;
    source.Print(&empty);
    EXPECT_EQ(empty.str(), "StatisticsUpdatingRtcpSource[StatisticsUpdaters=]");
    EXPECT_TRUE(source.HandleRtcpMessage(message, nullptr)) << "no updaters: passes all the same";

    // The SR updater is listed twice on purpose. The other four appear once.
    retriever->AddStatistics({sr, rr, nack, tmmbr, anyFeedback, sr});
    EXPECT_TRUE(source.HandleRtcpMessage(message, nullptr));
    EXPECT_EQ(sr->types, (std::vector<int>{200, 200})) << "added twice, called twice";
    EXPECT_EQ(rr->types, (std::vector<int>{201}));
    EXPECT_EQ(nack->types, (std::vector<int>{205}));
    EXPECT_TRUE(tmmbr->types.empty());
    // An updater without an FMT is not a wildcard: the packet's key is 205 with FMT 1, which
    // differs from 205 with none.
    EXPECT_TRUE(anyFeedback->types.empty());
}

}  // namespace
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
