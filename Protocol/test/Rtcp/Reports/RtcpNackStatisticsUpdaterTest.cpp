// Generic NACKs counted per media SSRC ("NackCount") with the packet identifiers they request
// ("RetransmissionRequestCount"), the requested total published once the stream is known, and the
// expansion of one entry into its identifiers across the 16-bit wrap.
#include "Common/Statistics/TimeSeriesRegistry.h"
#include "Common/Threading/ThreadSafeDispatchingDisposableFactory.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/SettableTimeProvider.h"
#include "CommonTest/ThreadingTestServices.h"
#include "Protocol/Rtcp/Parsing/RtcpGenericNackPacketBuilder.h"
#include "Protocol/Rtcp/Parsing/RtcpPictureLossIndicationPacketBuilder.h"
#include "Rtcp/RtcpNackStatisticsUpdater.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace {

// Drives the NACK statistics updater with hand-built packets and reads the results back from two
// places: time series in a real registry, and holders handed out by a fake lookup. The fake counts
// how often it is asked, which shows when the updater looks for a holder and when it reuses one. A
// stream must be entered in keys_ and have a holder in the fake before its total appears there,
// while the series count from the first packet. A separate test checks how one entry unfolds into
// packet identifiers.
class FakeNackStatisticsLookup final : public IRtcpNackStatisticsLookup {
public:
    bool TryGetNackStatistics(rtp::StatisticsType type, const rtp::RtpOriginStatisticsLookupKey& key,
                              std::shared_ptr<RtcpNackStatistics>* holder) const override {
        ++asked;
        const auto found = holders.find(key.ssrc.GetValue());
        if (type != rtp::StatisticsType::Incoming || found == holders.end()) {
            return false;
        }
        *holder = found->second;
        return true;
    }

    std::map<uint32_t, std::shared_ptr<RtcpNackStatistics>> holders;
    mutable int asked = 0;
};

// Takes 64-bit identifiers, so a list may run past 65535. An entry is one identifier plus a 16-bit
// mask: {100, 101, 116, 200} needs two, since 200 lies more than 16 after 100.
std::shared_ptr<parsing::RtcpGenericNackPacket> Nack(uint32_t mediaSsrc, const std::vector<uint64_t>& lost) {
    parsing::RtcpGenericNackPacketBuilder builder;
    builder.WithSenderSsrc({1}).WithMediaSsrc(mediaSsrc);
    for (const uint64_t id : lost) {
        builder.AddPacketIdentifier(id);
    }
    return builder.Build();
}

TEST(RtcpGenericNackContentEntryTest, ExpandsIntoAllRequestedIdentifiers) {
    struct Case {
        uint16_t packetId;
        uint16_t mask;
        std::vector<uint16_t> ids;
    };
    // Bit i of the mask stands for packetId + i + 1, so 0x8001 after 100 adds 101 (bit 0) and 116
    // (bit 15). The sum is taken in 16 bits: 65534 with bits 0 and 1 gives 65535 and 0. A full
    // mask yields 17 identifiers, the entry's own one included.
    const std::vector<Case> cases = {
        {100, 0x0000, {100}},
        {100, 0x8001, {100, 101, 116}},
        {65534, 0x0003, {65534, 65535, 0}},
        {7, 0xffff, {7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ((parsing::RtcpGenericNackContentEntry{c.packetId, c.mask}.GetPacketAllNackPacketIds()), c.ids)
            << c.packetId << "/" << c.mask;
    }
}

class RtcpNackStatisticsUpdaterTest : public ::testing::Test {
protected:
    // Gives the value of the last point visited, or -1 when the registry has no such series, so a
    // missing series can't be mistaken for a count of 0.
    int64_t Latest(const std::string& seriesNamespace, const std::string& name) const {
        std::shared_ptr<statistics::ITimeSeries> series;
        int64_t latest = -1;
        if (!registry_->TryGetTimeSeries(statistics::TimeSeriesLookupKey(seriesNamespace, name), &series)) {
            return latest;
        }
        series->VisitPoints([&](const statistics::Point& point,
                                statistics::StatisticsVisitOptions) { latest = point.GetValue().GetInteger(); },
                            statistics::StatisticsVisitOptions());
        return latest;
    }

    // Members are initialised in the order they are declared: registry_ needs services_, and
    // builders_ needs clock_ and registry_, so these must stay ahead of their users.
    tavrin::test::ThreadingTestServices services_;
    std::shared_ptr<tavrin::test::SettableTimeProvider> clock_ = std::make_shared<tavrin::test::SettableTimeProvider>();
    std::shared_ptr<statistics::TimeSeriesRegistry> registry_ = std::make_shared<statistics::TimeSeriesRegistry>(
        services_.dispatcherFactory->CreateCallingThreadDispatcher(), services_.disposableFactory,
        std::make_shared<const threading::ThreadSafeDispatchingDisposableFactory>(services_.disposableFactory,
                                                                                  services_.dispatcherFactory));
    std::shared_ptr<const statistics::PointFactory> points_ = std::make_shared<statistics::PointFactory>(clock_);
    std::shared_ptr<const statistics::TimeSeriesBuilderFactory> builders_ =
        std::make_shared<statistics::TimeSeriesBuilderFactory>(clock_, registry_, "");
    std::shared_ptr<FakeNackStatisticsLookup> manager_ = std::make_shared<FakeNackStatisticsLookup>();
    std::shared_ptr<rtp::RtpStatisticsKeyLookup> keys_ = std::make_shared<rtp::RtpStatisticsKeyLookup>();
};

TEST_F(RtcpNackStatisticsUpdaterTest, CountsNacksAndRequestsAndPublishesTheTotalOfAKnownStream) {
    RtcpNackStatisticsUpdater updater(rtp::StatisticsType::Incoming, manager_, keys_, points_, builders_);
    EXPECT_EQ(updater.GetPayloadTypeKey(),
              (IRtcpStatisticsUpdater::PayloadTypeKey{parsing::RtcpPayloadType::kTransportLayerFeedback, uint64_t{1}}));
    std::ostringstream printed;
    updater.Print(&printed);
    EXPECT_EQ(printed.str(), "RtcpNackStatisticsUpdater[StatisticsType=Incoming]");

    // 100, 101 and 116 in one entry, 200 in a second: 4 identifiers.
    updater.Update(nullptr, Nack(44, {100, 101, 116, 200}));
    EXPECT_EQ(Latest("Incoming/44", "NackCount"), 1);
    EXPECT_EQ(Latest("Incoming/44", "RetransmissionRequestCount"), 4);
    EXPECT_EQ(manager_->asked, 0) << "an SSRC unknown to the lookup never reaches the manager";

    // From here SSRC 44 passes the key lookup, so the next update gets as far as asking the
    // manager.
    keys_->AddSsrc(rtp::parsing::RtpSsrc(44), rtp::StreamIdentifier(3));
    updater.Update(nullptr, Nack(44, {7}));
    EXPECT_EQ(manager_->asked, 1) << "no holder yet: asked again next time";
    const auto holder = std::make_shared<RtcpNackStatistics>();
    manager_->holders[44] = holder;
    // 65535 and 65536 are neighbours across the wrap and add 2, which brings the total to 4 + 1 +
    // 2 = 7; the packet with 9 makes it 8.
    updater.Update(nullptr, Nack(44, {65535, 65536}));
    updater.Update(nullptr, Nack(44, {9}));
    EXPECT_EQ(manager_->asked, 2) << "a holder found is kept";
    ASSERT_NE(holder->GetNackStatisticsRecord(), nullptr);
    // The holder was added after 5 identifiers had been counted, yet it reads 8: the running total
    // is published, not the part since the holder was found.
    EXPECT_EQ(holder->GetNackStatisticsRecord()->RetransmissionRequestCount, 8u);
    EXPECT_EQ(Latest("Incoming/44", "NackCount"), 4);
    EXPECT_EQ(Latest("Incoming/44", "RetransmissionRequestCount"), 8);
    EXPECT_EQ(Latest("Incoming/45", "NackCount"), -1);

    // Must be in place before the update, which raises a debug assertion for the wrong packet type
    // and leaves the NACK count at 4.
    tavrin::test::ExpectedDebugAssertions expected;
    updater.Update(nullptr,
                   parsing::RtcpPictureLossIndicationPacketBuilder().WithSenderSsrc({1}).WithMediaSsrc(44).Build());
    EXPECT_EQ(expected.Count(), 1u) << "not a GenericNack packet";
    EXPECT_EQ(Latest("Incoming/44", "NackCount"), 4);
}

}  // namespace
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
