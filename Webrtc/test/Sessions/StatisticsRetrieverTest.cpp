// Statistics retrieval per stream: the connection's own series first, then the destination heads,
// the local and the remote streams, each track looked up by the right key; cold, and failing with
// the retriever's text once it is gone.
#include "Webrtc/StatisticsRetriever.h"

#include "../OfferAnswer/WebrtcSdpBuilderFixture.h"
#include "Common/Disposable/NullDisposable.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"
#include "CommonTest/CapturingLogSink.h"
#include "Webrtc/MediaStreamFactory.h"
#include "Webrtc/StreamFactory.h"
#include "WebrtcTest/MockRtcPeerConnection.h"
#include "WebrtcTest/StreamTestServices.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace tavrin {
namespace webrtc {
namespace {

using tavrin::webrtc::test::MockRtcPeerConnection;
using tavrin::webrtc::test::StreamTestServices;
using test::WebrtcSdpBuilderFixture;
using testing::NiceMock;
using testing::Return;
using StatisticsList = IStatisticsRetriever::StatisticsList;

// A series known only by its name.
class NamedSeries : public statistics::ITimeSeries {
public:
    explicit NamedSeries(std::string name) : name(std::move(name)) {}
    void VisitPoints(const PointVisitor&, statistics::StatisticsVisitOptions) const override {}
    bool CanAddPoint() const override { return false; }
    void AddPoint(statistics::Point&&) override {}
    size_t GetNumberOfPoints() const override { return 0; }
    std::shared_ptr<statistics::Metric> GetMetric() const override { return nullptr; }
    std::shared_ptr<statistics::MonitoredResource> GetMonitoredResource() const override { return nullptr; }
    statistics::MetricKind GetMetricKind() const override { return statistics::MetricKind(); }
    statistics::ValueType GetValueType() const override { return statistics::ValueType(); }
    void Print(std::ostream* stream) const override { *stream << name; }

    const std::string name;
};

std::shared_ptr<statistics::ITimeSeries> Series(const std::string& name) {
    return std::make_shared<NamedSeries>(name);
}

// Two series per key: "o<stream id>/<ssrc>" for origins, "s<subscription id>/<ssrc>" for subscriptions.
class FakeStatisticsManager : public IWebrtcStatisticsManager {
public:
    TimeSeriesList GetTimeSeries(const protocol::rtp::RtpOriginStatisticsLookupKey& key) const override {
        const std::string name =
            "o" + std::to_string(key.streamIdentifier.GetValue()) + "/" + std::to_string(key.ssrc.GetValue());
        return {Series(name + "a"), Series(name + "b")};
    }
    TimeSeriesList GetTimeSeries(const protocol::rtp::RtpSubscriptionStatisticsLookupKey& key) const override {
        const std::string name =
            "s" + std::to_string(key.subscriptionIdentifier.GetValue()) + "/" + std::to_string(key.ssrc.GetValue());
        return {Series(name + "a"), Series(name + "b")};
    }
};

class StatisticsRetrieverTest : public testing::Test {
protected:
    StatisticsRetrieverTest() {
        ON_CALL(*connection, GetPeerConnectionId()).WillByDefault(Return(42));
        ON_CALL(*connection, Print(testing::_)).WillByDefault([](std::ostream* s) { *s << "PC42"; });
        ON_CALL(*connection, GetStats()).WillByDefault([this] {
            return observableFactory->CreateObservable<StatisticsList, std::string>(
                [this](const std::shared_ptr<observable::ISubscriber<StatisticsList, std::string>>& subscriber)
                    -> std::unique_ptr<disposable::IDisposable> {
                    ++statsSubscriptions;
                    if (!statsError.empty()) {
                        subscriber->OnError(statsError);
                    } else {
                        subscriber->OnNext({Series("own")});
                        subscriber->OnCompleted();
                    }
                    return std::make_unique<disposable::NullDisposable>();
                });
        });
    }

    std::shared_ptr<IStream> Origin(uint32_t ssrc) {
        return services.streamManager->CreateStream(services.AudioSdp(ssrc));
    }
    std::shared_ptr<IStream> SubscriptionTo(const std::shared_ptr<IStream>& origin) {
        return services.streamFactory->CreateStreamSubscription(origin);
    }
    std::shared_ptr<IMediaStream> Media(const std::vector<std::shared_ptr<IStream>>& streams) {
        return mediaStreamFactory->CreateMediaStreamWithoutClone(streams);
    }
    static std::string Id(const std::shared_ptr<IStream>& stream) {
        return std::to_string(stream->GetStreamId().GetValue());
    }
    static std::string SubscriptionId(const std::shared_ptr<IStream>& stream) {
        return std::to_string(
            std::dynamic_pointer_cast<IStreamSubscription>(stream)->GetStreamSubscriptionId().GetValue());
    }

    // The names delivered, then "|", or "#" and the error text.
    std::vector<std::string> Request(const std::shared_ptr<IStatisticsRetriever::StatisticsObservable>& result) {
        std::vector<std::string> events;
        auto disposable = result->Subscribe(observable::Subscriber<StatisticsList, std::string>(
            [&events](const StatisticsList& list) {
                for (const auto& series : list) {
                    events.push_back(std::static_pointer_cast<NamedSeries>(series)->name);
                }
            },
            [&events] { events.push_back("|"); }, [&events](const std::string& e) { events.push_back("#" + e); }));
        return events;
    }

    StreamTestServices services;
    WebrtcSdpBuilderFixture sdpFixture;
    std::shared_ptr<const MediaStreamFactory> mediaStreamFactory = std::make_shared<MediaStreamFactory>(
        services.streamManager, sdpFixture.NewBuilder(), sdpFixture.objects.sdpBuilderFactory,
        std::make_shared<random::UuidGenerator>(), services.eventHandlerFactory, services.disposableFactory);
    std::shared_ptr<disposable::DisposableFactory> disposableFactory =
        std::make_shared<disposable::DisposableFactory>();
    std::shared_ptr<observable::ObservableUtilities> utilities =
        std::make_shared<observable::ObservableUtilities>(disposableFactory);
    std::shared_ptr<observable::ObservableFactory> observableFactory =
        std::make_shared<observable::ObservableFactory>(utilities, disposableFactory);
    std::shared_ptr<StatisticsRetriever> retriever = std::make_shared<StatisticsRetriever>(
        std::make_shared<FakeStatisticsManager>(), observableFactory, disposableFactory,
        std::make_shared<logging::Logger>("Stats", boost::none, false));
    std::shared_ptr<NiceMock<MockRtcPeerConnection>> connection = std::make_shared<NiceMock<MockRtcPeerConnection>>();
    int statsSubscriptions = 0;
    std::string statsError;
};

TEST_F(StatisticsRetrieverTest, SeriesPerStreamInSetOrderWithTheKeyOfEachKind) {
    const auto head = Origin(11);
    const auto localOrigin = Origin(21);
    const auto localSubscription = SubscriptionTo(Origin(22));
    const auto noSsrc = Origin(0);
    const auto remote = SubscriptionTo(Origin(31));  // remote tracks are always looked up as origins
    const auto sameSsrc = Origin(21);

    struct Case {
        std::string name;
        std::vector<std::shared_ptr<IMediaStream>> heads, locals, remotes;
        std::vector<std::string> expected;
    };
    const std::string o11 = "o" + Id(head) + "/11", o21 = "o" + Id(localOrigin) + "/21",
                      s22 = "s" + SubscriptionId(localSubscription) + "/22", o31 = "o" + Id(remote) + "/31",
                      o21b = "o" + Id(sameSsrc) + "/21";
    const std::vector<Case> cases = {
        {"no streams", {}, {}, {}, {"own", "|"}},
        {"stream without tracks and track without SSRC", {Media({})}, {Media({noSsrc})}, {}, {"own", "|"}},
        {"every set",
         {Media({head})},
         {Media({localOrigin, localSubscription})},
         {Media({remote})},
         {"own", o11 + "a", o11 + "b", o21 + "a", o21 + "b", s22 + "a", s22 + "b", o31 + "a", o31 + "b", "|"}},
        {"a repeated SSRC contributes again",
         {},
         {Media({localOrigin}), Media({sameSsrc})},
         {},
         {"own", o21 + "a", o21 + "b", o21b + "a", o21b + "b", "|"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ON_CALL(*connection, GetDestinationPipelineHeadMediaStreams()).WillByDefault(Return(c.heads));
        ON_CALL(*connection, GetLocalStreams()).WillByDefault(Return(c.locals));
        ON_CALL(*connection, GetRemoteStreams()).WillByDefault(Return(c.remotes));
        EXPECT_EQ(c.expected, Request(retriever->TryHandleStatisticsListRequest(connection)));
    }
}

// One line per set with entries, throttled per retriever: the second set of the same request
// falls inside the 10-second window.
TEST_F(StatisticsRetrieverTest, DebugLineNamesTheSetAndItsStreamsOncePerWindow) {
    const auto head = Origin(11);
    ON_CALL(*connection, GetDestinationPipelineHeadMediaStreams())
        .WillByDefault(Return(std::vector<std::shared_ptr<IMediaStream>>{Media({head})}));
    ON_CALL(*connection, GetLocalStreams())
        .WillByDefault(Return(std::vector<std::shared_ptr<IMediaStream>>{Media({Origin(21)})}));
    tavrin::test::CapturingLogSink sink;
    Request(retriever->TryHandleStatisticsListRequest(connection));

    std::ostringstream printed;
    head->Print(&printed);
    std::vector<std::string> lines;
    for (const auto& line : sink.Lines()) {
        if (line.message.find("Retreiving") != std::string::npos) {
            lines.push_back(line.message);
        }
    }
    ASSERT_EQ(1u, lines.size());
    EXPECT_NE(std::string::npos,
              lines[0].find("PC[42] Retreiving [Destination Pipeline Heads] Time Series on [11=" + printed.str() + "]"))
        << lines[0];
}

TEST_F(StatisticsRetrieverTest, ColdAndEveryErrorOfTheConnectionPassesUnchanged) {
    const auto result = retriever->TryHandleStatisticsListRequest(connection);
    EXPECT_EQ(0, statsSubscriptions);  // nothing reaches the connection before a subscription
    EXPECT_EQ((std::vector<std::string>{"own", "|"}), Request(result));
    EXPECT_EQ((std::vector<std::string>{"own", "|"}), Request(result));
    EXPECT_EQ(2, statsSubscriptions);  // every subscription asks again

    statsError = "no transport";
    EXPECT_EQ((std::vector<std::string>{"#no transport"}), Request(result));
}

TEST_F(StatisticsRetrieverTest, RetrieverGoneBeforeTheListArrivesFailsWithItsText) {
    const auto result = retriever->TryHandleStatisticsListRequest(connection);
    std::ostringstream expected;
    expected << "#StatisticsRetriever[this=" << static_cast<const void*>(retriever.get())
             << "] has already been destroyed.";
    std::ostringstream printed;
    retriever->Print(&printed);
    EXPECT_EQ(expected.str().substr(1, printed.str().size()), printed.str());
    retriever.reset();
    EXPECT_EQ((std::vector<std::string>{expected.str()}), Request(result));
}

}  // namespace
}  // namespace webrtc
}  // namespace tavrin
