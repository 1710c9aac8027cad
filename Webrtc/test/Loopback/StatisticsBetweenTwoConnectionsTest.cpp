// The statistics manager over what two of our connections keep while audio and sender reports flow
// from one to the other: the series of the sent stream (keyed by its subscription on the sending
// connection) and of the received stream (keyed by the remote stream's origin) hold what the streams
// themselves show.
#include "ReceivedRtp.h"
#include "SdesConnectionPair.h"

#include "Common/Statistics/Metric.h"
#include "Common/Statistics/MonitoredResource.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/WaitUntil.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderReportPacket.h"
#include "Webrtc/IStreamSubscription.h"
#include "Webrtc/WebrtcStatisticsManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace test {
namespace {

using namespace std::chrono_literals;

// Every series of a list by name (the first of a name), with the value of its one point; integers as
// they are, ratios as doubles.
struct Values {
    std::vector<std::string> names;
    std::map<std::string, int64_t> integers;
    std::map<std::string, double> ratios;
    std::map<std::string, std::string> ssrcLabels;
};

Values ValuesOf(const IWebrtcStatisticsManager::TimeSeriesList& list) {
    Values values;
    for (const auto& series : list) {
        const std::string name = series->GetMetric()->GetType();
        values.names.push_back(name);
        if (values.ssrcLabels.count(name) != 0) {
            continue;
        }
        const auto& labels = series->GetMonitoredResource()->GetLabels();
        values.ssrcLabels[name] = labels.count("ssrc") != 0 ? labels.at("ssrc") : "";
        series->VisitPoints(
            [&values, &name](const statistics::Point& point, statistics::StatisticsVisitOptions) {
                if (point.GetValue().GetValueType() == statistics::ValueType::DOUBLE) {
                    values.ratios[name] = point.GetValue().GetDouble();
                } else {
                    values.integers[name] = point.GetValue().GetInteger();
                }
            },
            statistics::StatisticsVisitOptions());
    }
    return values;
}

std::string Printed(const Values& values) {
    std::ostringstream text;
    for (const auto& entry : values.integers) {
        text << entry.first << "=" << entry.second << " ";
    }
    for (const auto& entry : values.ratios) {
        text << entry.first << "=" << entry.second << " ";
    }
    return text.str();
}

class StatisticsBetweenTwoConnectionsTest : public SdesConnectionPair {
protected:
    std::shared_ptr<WebrtcStatisticsManager> Manager() const {
        const auto plain = std::make_shared<const protocol::rtcp::RtcpReceiverReportStatisticsToTimeSeriesConverter>(
            f.clock, f.timeSeries, f.pointFactory);
        return std::make_shared<WebrtcStatisticsManager>(
            f.rtpOriginStatistics, f.rtpSubscriptionStatistics,
            std::make_shared<const protocol::rtp::RtpStatisticsToTimeSeriesConverter>(f.clock, f.timeSeries,
                                                                                      f.pointFactory),
            f.rtcpOriginStatistics, f.rtcpSubscriptionStatistics,
            std::make_shared<const protocol::rtcp::RtcpReceiverReportExtendedStatisticsToTimeSeriesConverter>(
                f.clock, plain, f.timeSeries, f.pointFactory),
            plain);
    }

    // The offerer's local stream as the application's streams are made: each track a subscription to
    // one of the stream's origins.
    std::shared_ptr<IMediaStream> SubscribedLocalStream() {
        std::vector<std::shared_ptr<IStream>> tracks;
        for (const auto& origin : offererMedia.origins) {
            tracks.push_back(origin->CreateStreamSubscription(boost::none, boost::none, boost::none, boost::none));
        }
        return f.mediaStreamFactory->CreateMediaStreamWithoutClone(tracks);
    }

    // The audio track's stream among the connection's local or remote streams.
    static std::shared_ptr<IStream> AudioStream(const std::vector<std::shared_ptr<IMediaStream>>& streams) {
        for (const auto& stream : streams) {
            for (const auto& track : stream->GetAudioTracks()) {
                return track->GetIStream();
            }
        }
        return nullptr;
    }
};

// The offerer sends 60 audio packets with a sender report after every tenth. Its sent stream, keyed
// by the subscription its peer's receiver reports name, shows every packet sent and the answerer's
// receiver report of them, with a loopback round-trip time; the answerer's received stream, keyed by
// the remote stream's origin as the statistics retrieval keys a remote track, shows every packet
// received and the receiver report it sent, naming the last sender report.
TEST_F(StatisticsBetweenTwoConnectionsTest, TheSeriesOfASentAndAReceivedStreamHoldWhatTheStreamsShow) {
    ASSERT_TRUE(offerer->Built() && answerer->Built());
    offerer->connection->AddStream(SubscribedLocalStream());
    answerer->connection->AddStream(answererMedia.stream);
    ASSERT_NO_FATAL_FAILURE(Negotiate());
    const auto remote = AudioStream(answerer->connection->GetRemoteStreams());
    ASSERT_NE(remote, nullptr);
    ReceivedRtp received(remote);
    // The peer's receiver reports reach the local track's subscription; each names the subscription
    // of the connection's send pipeline, under which the connection keeps the sent stream's statistics.
    const auto local =
        std::dynamic_pointer_cast<IStreamSubscription>(AudioStream(offerer->connection->GetLocalStreams()));
    ASSERT_NE(local, nullptr);
    struct Seen {
        std::mutex mutex;
        std::set<uint32_t> subscriptions;
        bool withRoundTripTime = false;
    };
    const auto seen = std::make_shared<Seen>();
    const auto registration =
        local->RegisterReceiverReportHandler([seen](const protocol::rtcp::ReceiverReport& report) {
            std::lock_guard<std::mutex> lock(seen->mutex);
            seen->subscriptions.insert(report.subscriptionStreamId);
            seen->withRoundTripTime = seen->withRoundTripTime || report.roundTripTimeStatistics.has_value();
            return true;
        });
    const auto& origin = offererMedia.origins.front();

    constexpr uint16_t kPackets = 60;
    uint32_t lastSenderReport = 0;
    {
        // Our SRTP stage refuses, with a debug assertion, what reaches it before its keys.
        const tavrin::test::ExpectedDebugAssertions unkeyed;
        for (uint16_t index = 0; index < kPackets; ++index) {
            origin->PublishRtpMessage(LoopbackConnectionFixture::RtpPayload(kOffererAudio, 111, index, 960u * index,
                                                                            std::vector<uint8_t>(40, 0x5a)));
            if (index % 10 == 9) {
                protocol::rtcp::parsing::RtcpSenderReportPacketContent report;
                report.senderSsrc.ssrcIdentifier = kOffererAudio;
                report.senderInfo.ntpTimestamp = (uint64_t{3900000000u} + index) << 32 | 0x12345678u;
                report.senderInfo.rtpTimestamp = 960u * index;
                lastSenderReport = static_cast<uint32_t>(report.senderInfo.ntpTimestamp >> 16);
                origin->PublishSenderReport(
                    std::make_shared<protocol::rtcp::parsing::RtcpSenderReportPacket>(std::move(report)));
            }
            std::this_thread::sleep_for(10ms);
        }
        ASSERT_EQ(unkeyed.Count(), 0u) << "both sides were ready to send";
    }
    ASSERT_TRUE(received.WaitForCount(kPackets)) << received.SequenceNumbers().size() << " received";
    ASSERT_TRUE(tavrin::test::WaitUntil(
        [&] {
            std::lock_guard<std::mutex> lock(seen->mutex);
            return seen->withRoundTripTime;
        },
        5s));

    uint32_t pipelineSubscription = 0;
    {
        std::lock_guard<std::mutex> lock(seen->mutex);
        ASSERT_EQ(seen->subscriptions.size(), 1u);
        pipelineSubscription = *seen->subscriptions.begin();
    }
    const protocol::rtp::RtpSubscriptionStatisticsLookupKey sentKey{
        protocol::rtp::SubscriptionStreamIdentifier(pipelineSubscription),
        protocol::rtp::parsing::RtpSsrc(kOffererAudio)};
    const protocol::rtp::RtpOriginStatisticsLookupKey receivedKey{remote->GetStreamId(),
                                                                  protocol::rtp::parsing::RtpSsrc(kOffererAudio)};

    const auto manager = Manager();
    const uint16_t lastSequenceNumber = received.RtpSequenceNumbers().back();
    ASSERT_EQ(lastSequenceNumber, kPackets - 1);
    // The last receiver report may still be on its way.
    const auto settled = [&](const Values& values) {
        return values.integers.count("ExtendedHighestSequenceNumberReceived") != 0 &&
               values.integers.at("ExtendedHighestSequenceNumberReceived") % 65536 == lastSequenceNumber &&
               values.integers.at("LastSenderReport") == lastSenderReport;
    };
    Values sent;
    Values arrived;
    ASSERT_TRUE(tavrin::test::WaitUntil(
        [&] {
            sent = ValuesOf(manager->GetTimeSeries(sentKey));
            arrived = ValuesOf(manager->GetTimeSeries(receivedKey));
            return settled(sent) && settled(arrived);
        },
        5s))
        << "sent: " << Printed(sent) << "\nreceived: " << Printed(arrived);

    const std::vector<std::string> sentNames{"FractionLost",
                                             "CumulativeNumberOfPacketsLost",
                                             "ExtendedHighestSequenceNumberReceived",
                                             "InterArrivalJitter",
                                             "LastSenderReport",
                                             "DelaySinceLastSenderReport",
                                             "LossRate",
                                             "RoundTripTime",
                                             "MinimumRoundTripTime",
                                             "RoundTripTimeAverage",
                                             "RoundTripTimeStdDeviation",
                                             "MaximumRoundTripTime",
                                             "AvailableBandwidth",
                                             "TransmissionJitter",
                                             "PacketCount",
                                             "ExpectedPacketCount",
                                             "PacketCountBeforeFirstSequenceNumber",
                                             "MaxSequenceNumber",
                                             "FirstSequenceNumber"};
    EXPECT_EQ(sent.names, sentNames) << "the peer's extended receiver report (incoming), then what was sent (outgoing)";
    EXPECT_EQ(sent.integers["PacketCount"], kPackets);
    EXPECT_EQ(sent.integers["ExpectedPacketCount"], kPackets);
    EXPECT_EQ(sent.integers["MaxSequenceNumber"] % 65536, lastSequenceNumber);
    EXPECT_EQ(sent.integers["CumulativeNumberOfPacketsLost"], 0);
    EXPECT_EQ(sent.ratios["FractionLost"], 0.0);
    EXPECT_EQ(sent.ratios["LossRate"], 0.0);
    EXPECT_GE(sent.integers["RoundTripTime"], 0);
    EXPECT_LT(sent.integers["RoundTripTime"], 500000) << "microseconds, on a loopback that load may slow";
    EXPECT_LE(sent.integers["MinimumRoundTripTime"], sent.integers["RoundTripTime"]);
    EXPECT_GE(sent.integers["MaximumRoundTripTime"], sent.integers["RoundTripTime"]);

    const std::vector<std::string> arrivedNames{"InterArrivalJitter",
                                                "PacketCount",
                                                "ExpectedPacketCount",
                                                "PacketCountBeforeFirstSequenceNumber",
                                                "MaxSequenceNumber",
                                                "FirstSequenceNumber",
                                                "FractionLost",
                                                "CumulativeNumberOfPacketsLost",
                                                "ExtendedHighestSequenceNumberReceived",
                                                "InterArrivalJitter",
                                                "LastSenderReport",
                                                "DelaySinceLastSenderReport"};
    EXPECT_EQ(arrived.names, arrivedNames) << "what was received, then the plain receiver report sent of it";
    EXPECT_EQ(arrived.integers["PacketCount"], static_cast<int64_t>(received.SequenceNumbers().size()));
    EXPECT_EQ(arrived.integers["ExpectedPacketCount"], kPackets);
    EXPECT_EQ(arrived.integers["MaxSequenceNumber"] % 65536, lastSequenceNumber);
    EXPECT_EQ(arrived.integers["CumulativeNumberOfPacketsLost"], 0);
    EXPECT_EQ(arrived.ratios["FractionLost"], 0.0);

    // A statistics request on the sending connection reads its send-pipeline streams first, each track
    // keyed by its subscription (as the retriever's own test shows): the audio track's subscription is
    // the one the receiver reports name, so the request finds the sent stream's series.
    const auto heads = offerer->connection->GetDestinationPipelineHeadMediaStreams();
    const auto headAudio = std::dynamic_pointer_cast<IStreamSubscription>(AudioStream(heads));
    ASSERT_NE(headAudio, nullptr) << heads.size() << " send-pipeline streams";
    EXPECT_EQ(headAudio->GetStreamSubscriptionId().GetValue(), pipelineSubscription);
    EXPECT_EQ(ValuesOf(manager->GetTimeSeries(protocol::rtp::RtpSubscriptionStatisticsLookupKey{
                           headAudio->GetStreamSubscriptionId(), protocol::rtp::parsing::RtpSsrc(kOffererAudio)}))
                  .names,
              sentNames);

    for (const auto* values : {&sent, &arrived}) {
        for (const auto& label : values->ssrcLabels) {
            EXPECT_EQ(label.second, std::to_string(kOffererAudio)) << label.first;
        }
    }
}

}  // namespace
}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
