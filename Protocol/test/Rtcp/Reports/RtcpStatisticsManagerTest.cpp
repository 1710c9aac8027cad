// The RTCP statistics tables: a holder of each kind per direction and key, made only by the set-up
// of a stream and removed with it, and the extended receiver-report records they hand out.
#include "Protocol/Rtcp/RtcpStatisticsManager.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace {

using Key = rtp::RtpSubscriptionStatisticsLookupKey;

// Wraps the plain numbers in their own types, subscription first and SSRC second, so the tests can
// vary one part of the key at a time.
Key KeyOf(uint32_t subscription, uint32_t ssrc) {
    return Key{rtp::SubscriptionStreamIdentifier(subscription), rtp::parsing::RtpSsrc(ssrc)};
}

// Which kinds of holder the key has for the type: NACK, sender, receiver, extended receiver report.
std::string Kinds(const RtcpSubscriptionStatisticsManager& manager, rtp::StatisticsType type, const Key& key) {
    // The holders found are dropped; only the four results matter. The manager is taken by const
    // reference, as looking up must not make a holder.
    std::shared_ptr<RtcpNackStatistics> nack;
    std::shared_ptr<RtcpSenderReportStatistics> sender;
    std::shared_ptr<RtcpReceiverReportStatistics> receiver;
    std::shared_ptr<RtcpReceiverReportExtendedStatistics> extended;
    std::string kinds;
    // Each kind has a fixed place in the text and a dash when it is absent, so one string
    // comparison checks presence and absence of all four: "---X" means that only the extended
    // holder is there.
    kinds += manager.TryGetNackStatistics(type, key, &nack) ? "N" : "-";
    kinds += manager.TryGetSenderReportStatistics(type, key, &sender) ? "S" : "-";
    kinds += manager.TryGetReceiverReportStatistics(type, key, &receiver) ? "R" : "-";
    kinds += manager.TryGetReceiverReportExtendedStatistics(type, key, &extended) ? "X" : "-";
    return kinds;
}

TEST(RtcpStatisticsManagerTest, AStreamsSetUpMakesEveryKindAndItsRemovalTakesOnlyWhatItMade) {
    const auto manager = std::make_shared<RtcpSubscriptionStatisticsManager>();
    const auto incoming = rtp::StatisticsType::Incoming;
    const auto outgoing = rtp::StatisticsType::Outgoing;
    EXPECT_EQ(Kinds(*manager, incoming, KeyOf(7, 11)), "----");

    // The result has to be kept: it stands for the holders this call made, and destroying it
    // removes them, as the third set-up below shows.
    auto first = manager->CreateIfNotExist(incoming, KeyOf(7, 11));
    EXPECT_EQ(Kinds(*manager, incoming, KeyOf(7, 11)), "NSRX");
    EXPECT_EQ(Kinds(*manager, outgoing, KeyOf(7, 11)), "----") << "per direction";
    EXPECT_EQ(Kinds(*manager, incoming, KeyOf(7, 12)), "----") << "per SSRC";
    EXPECT_EQ(Kinds(*manager, incoming, KeyOf(8, 11)), "----") << "per subscription";

    std::shared_ptr<RtcpReceiverReportExtendedStatistics> extended;
    // Fetched before the second set-up, so that comparing pointers afterwards reveals a holder
    // that was replaced by a new one.
    ASSERT_TRUE(manager->TryGetReceiverReportExtendedStatistics(incoming, KeyOf(7, 11), &extended));
    auto second = manager->CreateIfNotExist(incoming, KeyOf(7, 11));
    std::shared_ptr<RtcpReceiverReportExtendedStatistics> again;
    ASSERT_TRUE(manager->TryGetReceiverReportExtendedStatistics(incoming, KeyOf(7, 11), &again));
    EXPECT_EQ(again, extended) << "an existing holder is kept";
    // If this handle claimed holders it had only found, its end would take away those of the first
    // set-up, which is still in use.
    second.reset();
    EXPECT_EQ(Kinds(*manager, incoming, KeyOf(7, 11)), "NSRX") << "the second set-up made nothing to remove";

    first->Dispose();
    EXPECT_EQ(Kinds(*manager, incoming, KeyOf(7, 11)), "----");
    // Puts a holder back under the same key after the disposal. A handle that removed again on
    // destruction would delete this one, which it never made.
    ASSERT_TRUE(manager->TryAddReceiverReportExtendedStatistics(
        incoming, KeyOf(7, 11), std::make_shared<RtcpReceiverReportExtendedStatistics>()));
    first.reset();
    EXPECT_EQ(Kinds(*manager, incoming, KeyOf(7, 11)), "---X") << "a disposed set-up removes nothing when destroyed";
    // This holder was added by hand and belongs to no set-up handle, so it has to be removed
    // explicitly.
    manager->RemoveStatistics(incoming, KeyOf(7, 11));
    EXPECT_EQ(Kinds(*manager, incoming, KeyOf(7, 11)), "----");

    // A key with a NACK record of another user: the set-up makes the other three and removes only those.
    const auto nack = std::make_shared<RtcpNackStatistics>();
    ASSERT_TRUE(manager->TryAddNackStatistics(incoming, KeyOf(7, 11), nack));
    auto third = manager->CreateIfNotExist(incoming, KeyOf(7, 11));
    EXPECT_EQ(Kinds(*manager, incoming, KeyOf(7, 11)), "NSRX");
    third.reset();
    std::shared_ptr<RtcpNackStatistics> kept;
    // Finding some NACK holder is not enough; the pointer comparison proves that it is the one
    // added before the set-up, not a replacement.
    ASSERT_TRUE(manager->TryGetNackStatistics(incoming, KeyOf(7, 11), &kept));
    EXPECT_EQ(kept, nack);
    EXPECT_EQ(Kinds(*manager, incoming, KeyOf(7, 11)), "N---");
    manager->RemoveNackStatistics(incoming, KeyOf(7, 11));
    EXPECT_EQ(Kinds(*manager, incoming, KeyOf(7, 11)), "----");
}

TEST(RtcpStatisticsManagerTest, TheExtendedHolderGivesNoRecordUntilOneIsSetThenTheLatest) {
    RtcpReceiverReportExtendedStatistics statistics;
    // Starts out non-null on purpose: a failed lookup must clear the pointer, so that a caller
    // cannot go on with an old record.
    auto record = std::make_shared<const RtcpReceiverReportExtendedStatisticsRecord>();
    EXPECT_FALSE(statistics.TryGetStatisticsRecord(&record));
    EXPECT_EQ(record, nullptr) << "an empty pointer, not the one passed in";

    auto earlier = std::make_shared<RtcpReceiverReportExtendedStatisticsRecord>();
    earlier->roundTripTime = 150000;
    auto later = std::make_shared<RtcpReceiverReportExtendedStatisticsRecord>();
    later->roundTripTime = 90000;
    statistics.SetStatisticsRecord(earlier);
    statistics.SetStatisticsRecord(later);
    ASSERT_TRUE(statistics.TryGetStatisticsRecord(&record));
    // Pointer equality: the holder hands out the very object that was set, not a copy, so a
    // published record has to stay unchanged.
    EXPECT_EQ(record, later);
    EXPECT_EQ(earlier->roundTripTime, 150000) << "a published record is replaced, never written";
}

TEST(RtcpStatisticsManagerTest, ATypeWithoutTableThrowsOutOfRange) {
    const auto manager = std::make_shared<RtcpSubscriptionStatisticsManager>();
    // A cast value for which the manager has no table. Both the lookup and the set-up throw, which
    // keeps a bad type apart from a missing key, where the lookup returns false.
    const auto unknown = static_cast<rtp::StatisticsType>(2);
    std::shared_ptr<RtcpReceiverReportExtendedStatistics> extended;
    EXPECT_THROW(manager->TryGetReceiverReportExtendedStatistics(unknown, KeyOf(1, 1), &extended), std::out_of_range);
    EXPECT_THROW(manager->CreateIfNotExist(unknown, KeyOf(1, 1)), std::out_of_range);
}

}  // namespace
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
