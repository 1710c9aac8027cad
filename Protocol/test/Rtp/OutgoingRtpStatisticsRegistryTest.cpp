// The sender-report pipeline's registry over the send pipelines' statistics: both meet on one entry
// per subscription and outgoing SSRC whichever asks first, and a sender report carries what the send
// pipeline's statistics stage counted.
#include "Pipeline/PayloadBuilder.h"
#include "ProtocolTest/SrtpTestKeys.h"
#include "Rtcp/SenderReportGeneratorFromStatistics.h"
#include "Rtp/OutgoingRtpStatisticsRegistry.h"
#include "Rtp/RtpStatisticsRecordFactory.h"
#include "Rtp/StatisticsUpdatingRtpStreamSource.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

// The same value goes into the sent packets as their payload identifier and into the registry
// lookups as the SSRC, which is what lets both sides land on one entry.
constexpr uint32_t kOutgoingRtpStatisticsRegistrySsrc = 0x11223344;
const SubscriptionStreamIdentifier kSubscription(7);

using Counting =
    StatisticsUpdatingRtpStreamSource<SubscriptionStreamIdentifier, RtpSubscriptionStatisticsLookupKey,
                                      RtpSubscriptionStatisticsLookupKeyHash, pipeline::PayloadContainer&&>;

// A sent packet as the send pipeline's statistics stage sees it: 12 header bytes, then the media.
std::shared_ptr<pipeline::Payload> Sent(uint16_t sequenceNumber, size_t mediaLength) {
    pipeline::rtp::RtpPayloadInfo info;
    info.type = 96;
    info.headerSize = 12;
    pipeline::PayloadBuilder builder;
    // The buffer holds header and media together, so a 160-byte medium makes a 172-byte packet,
    // and the octet count comes out right only if headerSize is subtracted. The sequence number is
    // set one 16-bit cycle up: 100 becomes 65636.
    builder.WithMediaData(tavrin::protocol::test::BufferOf(std::vector<uint8_t>(12 + mediaLength, 0x5a)))
        .WithMediaType(pipeline::MediaType::kRtp)
        .WithSequenceNumber(65536u + sequenceNumber)
        .WithPayloadIdentifier(pipeline::PayloadIdentifier(kOutgoingRtpStatisticsRegistrySsrc))
        .WithPayloadInfo(pipeline::PayloadInfo(info, pipeline::MediaType::kRtp));
    return builder.BuildPayloadWithMoving();
}

// One send side: the statistics manager, the send pipeline's statistics stage and the registry.
struct SendSide {
    void Send(uint16_t sequenceNumber, size_t mediaLength) {
        // The sink does nothing because the tests look at the counters the stage updates, not at
        // what it forwards.
        counting.ApplyFilter(pipeline::PayloadContainer(Sent(sequenceNumber, mediaLength)),
                             [](pipeline::PayloadContainer&&) {});
    }

    // Declared first because members are initialised in declaration order and both the registry
    // and the counting stage are constructed from this pointer. Sharing one manager is what makes
    // their entries meet.
    const std::shared_ptr<OutgoingRtpStatisticsRegistry::StatisticsManager> manager =
        std::make_shared<OutgoingRtpStatisticsRegistry::StatisticsManager>();
    OutgoingRtpStatisticsRegistry registry{manager};
    Counting counting{StatisticsType::Outgoing, kSubscription, std::make_shared<RtpStatisticsRecordFactory>(90000),
                      manager};
};

TEST(OutgoingRtpStatisticsRegistryTest, ASenderReportCarriesWhatTheSendPipelineCountedWhicheverComesFirst) {
    for (const bool registryFirst : {true, false}) {
        SCOPED_TRACE(registryFirst);
        // A new send side for each order; otherwise the entry made in the first pass would still
        // exist in the second and hide who creates it.
        SendSide fresh;
        std::shared_ptr<RtpStatistics> statistics;
        // Holds the handle for the whole iteration. Disposing of it takes the entry out of the
        // manager, as the next test shows, so it must not happen before the packets are counted.
        std::unique_ptr<disposable::IDisposable> created;
        if (registryFirst) {
            // The entry comes back through the out parameter in both orders; the return value is
            // non-null just when this call had to create it.
            created = fresh.registry.CreateOutgoingStatisticsIfNotExist(
                kSubscription, parsing::RtpSsrc(kOutgoingRtpStatisticsRegistrySsrc), &statistics);
            EXPECT_NE(created, nullptr) << "the registry made the entry";
        }
        fresh.Send(100, 160);
        fresh.Send(101, 40);
        if (!registryFirst) {
            created = fresh.registry.CreateOutgoingStatisticsIfNotExist(
                kSubscription, parsing::RtpSsrc(kOutgoingRtpStatisticsRegistrySsrc), &statistics);
            EXPECT_EQ(created, nullptr) << "the send pipeline made the entry";
        }
        // In the second order the call returned null, so this also proves that an existing entry
        // is still handed out.
        ASSERT_NE(statistics, nullptr);
        rtcp::SenderReportGeneratorFromStatistics generator(statistics,
                                                            parsing::RtpSsrc(kOutgoingRtpStatisticsRegistrySsrc));
        std::shared_ptr<rtcp::parsing::RtcpSenderReportPacket> report;
        // Asserted rather than expected, since the report is dereferenced right after.
        ASSERT_TRUE(generator.TryGenerateSenderReport(environment::ITimeProvider::SteadyClockTimePoint(), 0, &report));
        EXPECT_EQ(report->GetSenderInfo().sendersPacketCount, 2u);
        // 160 + 40 = 200; with the two 12-byte headers it would be 224.
        EXPECT_EQ(report->GetSenderInfo().sendersOctetCount, 200u) << "media octets only";
    }
}

TEST(OutgoingRtpStatisticsRegistryTest, EntriesAreKeptApartBySubscriptionAndSsrcAndRemovedByTheirMaker) {
    SendSide side;
    side.Send(1, 10);
    std::shared_ptr<RtpStatistics> counted;
    // The packet sent above already made this entry, so nothing is created and counted receives
    // the send pipeline's own object for the comparisons below.
    EXPECT_EQ(side.registry.CreateOutgoingStatisticsIfNotExist(
                  kSubscription, parsing::RtpSsrc(kOutgoingRtpStatisticsRegistrySsrc), &counted),
              nullptr);
    struct Row {
        SubscriptionStreamIdentifier subscription;
        uint32_t ssrc;
    };
    // Each row changes one half of the key and keeps the other: first the subscription (8 instead
    // of 7), then the SSRC. A lookup that ignored either half would return the counted entry.
    for (const Row& row : {Row{SubscriptionStreamIdentifier(8), kOutgoingRtpStatisticsRegistrySsrc},
                           Row{kSubscription, kOutgoingRtpStatisticsRegistrySsrc + 1}}) {
        SCOPED_TRACE(row.ssrc);
        std::shared_ptr<RtpStatistics> other;
        auto created =
            side.registry.CreateOutgoingStatisticsIfNotExist(row.subscription, parsing::RtpSsrc(row.ssrc), &other);
        ASSERT_NE(created, nullptr);
        ASSERT_NE(other, nullptr);
        EXPECT_NE(other, counted);
        std::shared_ptr<RtpStatistics> again;
        // Asking again with the same key creates nothing and yields the same object, so there is
        // one handle per entry, held by its maker.
        EXPECT_EQ(
            side.registry.CreateOutgoingStatisticsIfNotExist(row.subscription, parsing::RtpSsrc(row.ssrc), &again),
            nullptr);
        EXPECT_EQ(again, other);
        created->Dispose();
        // The maker's handle has removed the entry from the manager, although other and again
        // still hold the statistics object itself.
        EXPECT_FALSE(side.manager->TryGetStatistics(StatisticsType::Outgoing,
                                                    {row.subscription, parsing::RtpSsrc(row.ssrc)}, &again));
    }
    std::shared_ptr<RtpStatistics> still;
    // Disposing of the two neighbours must leave the first entry in place, and it must still be
    // the same object rather than a new one under the same key.
    EXPECT_TRUE(side.manager->TryGetStatistics(
        StatisticsType::Outgoing, {kSubscription, parsing::RtpSsrc(kOutgoingRtpStatisticsRegistrySsrc)}, &still));
    EXPECT_EQ(still, counted);
}

}  // namespace
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
