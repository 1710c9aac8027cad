// The peer-connection request handler over a mock connection and real streams: description
// requests (also failures reported after the request returned, and after the handler is gone),
// stream lists, added streams, candidates, cold offers, answers and candidate additions, and
// bit-rate limits on the local video streams.
#include "Webrtc/PeerConnectionRequestHandler.h"

#include "../OfferAnswer/WebrtcSdpBuilderFixture.h"
#include "Common/Disposable/NullDisposable.h"
#include "Common/Logging/Logger.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/System/TavrinException.h"
#include "CommonTest/CapturedWarnings.h"
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "Protocol/BitRate/BitRateOverride.h"
#include "Webrtc/MediaStreamFactory.h"
#include "Webrtc/RtcOfferOptions.h"
#include "Webrtc/RtcSessionDescription.h"
#include "Webrtc/StreamManager.h"
#include "WebrtcTest/MockRtcPeerConnection.h"
#include "WebrtcTest/StreamTestServices.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace {

using tavrin::webrtc::test::MockRtcPeerConnection;
using tavrin::webrtc::test::StreamTestServices;
using test::WebrtcSdpBuilderFixture;
using testing::_;
using testing::NiceMock;
using testing::Return;
using testing::ReturnRef;
using ErrorPointer = std::shared_ptr<PeerConnectionError>;
using DescriptionPointer = std::shared_ptr<RtcSessionDescription>;
using MediaStreams = IPeerConnectionRequestHandler::MediaStreams;
using Events = std::vector<std::string>;

// PeerConnectionError takes the message first and the name second, the reverse of this function's
// parameters.
ErrorPointer Error(const std::string& name, const std::string& message) {
    return std::make_shared<PeerConnectionError>(message, name);
}

// A retriever that hands back one observable and records the connection it was asked about.
class FakeStatisticsRetriever : public IStatisticsRetriever {
public:
    void Print(std::ostream* stream) const override { *stream << "FakeStatisticsRetriever"; }
    std::shared_ptr<StatisticsObservable> TryHandleStatisticsListRequest(
        const std::shared_ptr<IRtcPeerConnection>& peerConnection) const override {
        // The method is const, so the field that records its argument has to be mutable.
        askedFor = peerConnection;
        return observable;
    }

    std::shared_ptr<StatisticsObservable> observable;
    mutable std::shared_ptr<IRtcPeerConnection> askedFor;
};

// Joins a mocked connection to a real stream manager, media stream factory and observable factory.
// Tests set what the connection answers, call the handler, and look at return values, output
// vectors, events or log lines. NiceMock keeps calls without an expectation quiet, so a test names
// just the calls it cares about.
class PeerConnectionRequestHandlerTest : public testing::Test {
protected:
    PeerConnectionRequestHandlerTest() {
        // The getter returns a reference, so the default has to refer to something that outlives
        // the call; the fixture's list does, and a test can fill it later.
        ON_CALL(*connection, GetLocalIceCandidates()).WillByDefault(ReturnRef(localCandidates));
    }

    std::shared_ptr<PeerConnectionRequestHandler> MakeHandler() {
        return std::make_shared<PeerConnectionRequestHandler>(retriever, services.streamManager, mediaStreamFactory,
                                                              observableFactory, disposableFactory, logger);
    }

    // One section of the kind ("audio" or "video"), its direction line unless empty, its SSRC line unless 0.
    std::shared_ptr<IStreamOrigin> Stream(const std::string& kind, const std::string& direction, uint32_t ssrc) {
        std::string text = StreamTestServices::SessionLines();
        text += kind == "video" ? "m=video 9 UDP/TLS/RTP/SAVPF 96\nc=IN IP4 0.0.0.0\na=rtpmap:96 VP8/90000\n"
                                : "m=audio 9 UDP/TLS/RTP/SAVPF 111\nc=IN IP4 0.0.0.0\na=rtpmap:111 opus/48000/2\n";
        // An empty direction leaves the line out altogether, which gives a section whose direction
        // cannot be read. The test for a throwing remote section needs exactly that.
        if (!direction.empty()) {
            text += "a=" + direction + "\n";
        }
        // 0 stands for a track whose SSRC is not known yet; writing the line with 0 would describe
        // a different case.
        if (ssrc != 0) {
            text += "a=ssrc:" + std::to_string(ssrc) + " cname:handler-test\n";
        }
        // The stream is created through the same manager the handler is given, which is why the
        // handler can later find it by its id.
        return services.streamManager->CreateStream(services.Read(text));
    }
    // Uses the given stream objects themselves rather than clones, so an observer registered on a
    // stream before the call still hears what the handler publishes through the media stream.
    std::shared_ptr<IMediaStream> Media(const std::vector<std::shared_ptr<IStream>>& streams) {
        return mediaStreamFactory->CreateMediaStreamWithoutClone(streams);
    }

    // The events a subscription sees: "true", descriptions by their type's presence ("description"),
    // "|" for completion and "#<name>" for an error.
    template <typename T>
    std::unique_ptr<disposable::IDisposable> Subscribe(
        const std::shared_ptr<observable::IObservable<T, ErrorPointer>>& observable, Events* events) {
        // The callbacks keep the raw events pointer, so the vector has to outlive the
        // subscription. Tests declare it first, which also makes it the later of the two to be
        // destroyed.
        return observable->Subscribe(observable::Subscriber<T, ErrorPointer>(
            [events](const T& value) { events->push_back(Describe(value)); }, [events] { events->push_back("|"); },
            [events](const ErrorPointer& error) { events->push_back("#" + error->name); }));
    }
    static std::string Describe(bool value) { return value ? "true" : "false"; }
    static std::string Describe(const DescriptionPointer& value) { return value ? "description" : "null"; }

    // The order of these members matters, because their initialisers use the ones above: the media
    // stream factory takes parts of services and sdpFixture, and the observable factory takes the
    // utilities and the disposable factory.
    StreamTestServices services;
    WebrtcSdpBuilderFixture sdpFixture;
    std::shared_ptr<const MediaStreamFactory> mediaStreamFactory = std::make_shared<MediaStreamFactory>(
        services.streamManager, sdpFixture.NewBuilder(), sdpFixture.objects.sdpBuilderFactory,
        std::make_shared<random::UuidGenerator>(), services.eventHandlerFactory, services.disposableFactory);
    std::shared_ptr<const disposable::DisposableFactory> disposableFactory =
        std::make_shared<disposable::DisposableFactory>();
    std::shared_ptr<observable::ObservableUtilities> utilities =
        std::make_shared<observable::ObservableUtilities>(disposableFactory);
    std::shared_ptr<observable::ObservableFactory> observableFactory =
        std::make_shared<observable::ObservableFactory>(utilities, disposableFactory);
    std::shared_ptr<FakeStatisticsRetriever> retriever = std::make_shared<FakeStatisticsRetriever>();
    std::shared_ptr<logging::Logger> logger = std::make_shared<logging::Logger>("Requests", boost::none, false);
    std::shared_ptr<NiceMock<MockRtcPeerConnection>> connection = std::make_shared<NiceMock<MockRtcPeerConnection>>();
    container::ThreadsafeList<std::shared_ptr<RtcIceCandidate>> localCandidates;
    // Comes last because MakeHandler reads the retriever, the factories and the logger, which must
    // be built by then. Some tests reset it to see what still works once the handler is gone.
    std::shared_ptr<PeerConnectionRequestHandler> handler = MakeHandler();
};

// ---- descriptions ---------------------------------------------------------------------------------

TEST_F(PeerConnectionRequestHandlerTest, DescriptionRequestsAnswerWhatTheConnectionReportsBeforeReturning) {
    struct Case {
        const char* name;
        bool remote;
        ErrorPointer error;  // empty: accepted
        bool expected;
        const char* line;  // the one Warn line, or empty for none
    };
    const Case cases[] = {
        {"local accepted", false, nullptr, true, ""},
        {"local rejected", false, Error("InvalidStateError", "closed"), false,
         "An error [InvalidStateError] occurred trying to set the local description: closed"},
        {"remote accepted", true, nullptr, true, ""},
        {"remote rejected", true, Error("OperationError", "bad fingerprint"), false,
         "An error [OperationError] occurred trying to set the remote description: bad fingerprint"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto description = std::make_shared<RtcSessionDescription>();
        // Calls back before the Set call returns, so the handler already knows the outcome when it
        // has to answer. This is the only situation in which a rejection can turn the result into
        // false.
        const auto report = [&c, this](const DescriptionPointer& given,
                                       const IRtcPeerConnection::RtcPeerConnectionSuccessCallback& onSuccess,
                                       const IRtcPeerConnection::RtcPeerConnectionErrorCallback& onError) {
            EXPECT_NE(given, nullptr);
            if (c.error) {
                onError(connection, c.error);
            } else {
                onSuccess(connection);
            }
        };
        if (c.remote) {
            // Matching on the description pointer shows that the caller's own object is passed on,
            // not a copy.
            EXPECT_CALL(*connection, SetRemoteDescription(description, _, _)).WillOnce(report);
        } else {
            EXPECT_CALL(*connection, SetLocalDescription(description, _, _)).WillOnce(report);
        }
        // Created after the set-up, so it collects the lines logged during this one request.
        tavrin::test::CapturingLogSink sink;
        const bool result = c.remote ? handler->TryHandleSetRemoteSdp(connection, description)
                                     : handler->TryHandleSetLocalSdp(connection, description);
        EXPECT_EQ(result, c.expected);
        std::vector<std::string> lines;
        for (const auto& line : sink.Lines()) {
            lines.push_back(line.message);
        }
        // Comparing whole vectors also rejects extra lines: an accepted description must log
        // nothing and a rejected one exactly its single line.
        EXPECT_EQ(lines, c.line[0] == '\0' ? std::vector<std::string>{} : std::vector<std::string>{c.line});
        // Checks this row's expectation while its trace is active and removes it, so that the next
        // row starts afresh on the shared connection.
        testing::Mock::VerifyAndClearExpectations(connection.get());
    }
}

// A connection that reports later (the facade called from another thread): the request has
// answered, the late report writes only into the request's own state and is still logged; once
// the handler is gone it is reported with the handler's text, and the handler is not kept alive.
TEST_F(PeerConnectionRequestHandlerTest, FailuresReportedAfterTheRequestReturnedReachOnlySharedState) {
    std::vector<IRtcPeerConnection::RtcPeerConnectionErrorCallback> pending;
    // Stores the error callback and reports nothing, so both requests return with their outcome
    // still open.
    ON_CALL(*connection, SetRemoteDescription(_, _, _))
        .WillByDefault([&pending](const DescriptionPointer&,
                                  const IRtcPeerConnection::RtcPeerConnectionSuccessCallback&,
                                  const IRtcPeerConnection::RtcPeerConnectionErrorCallback& onError) {
            pending.push_back(onError);
        });
    ON_CALL(*connection, SetLocalDescription(_, _, _))
        .WillByDefault([&pending](const DescriptionPointer&,
                                  const IRtcPeerConnection::RtcPeerConnectionSuccessCallback&,
                                  const IRtcPeerConnection::RtcPeerConnectionErrorCallback& onError) {
            pending.push_back(onError);
        });
    // Both answer true although no success was reported: a request is refused only if an error
    // arrives before it returns. The call order puts the remote callback at pending[0] and the
    // local one at pending[1].
    EXPECT_TRUE(handler->TryHandleSetRemoteSdp(connection, std::make_shared<RtcSessionDescription>()));
    EXPECT_TRUE(handler->TryHandleSetLocalSdp(connection, std::make_shared<RtcSessionDescription>()));
    ASSERT_EQ(pending.size(), 2u);
    {
        tavrin::test::CapturingLogSink sink;
        // Reports from a second thread, as a real connection may. The join makes sure the line has
        // been logged before the sink is read.
        std::thread([&pending, this] { pending[0](connection, Error("OperationError", "late")); }).join();
        EXPECT_TRUE(sink.Contains("An error [OperationError] occurred trying to set the remote description: late"));
    }

    // The expected warning contains the handler's address, which has to be turned into text while
    // the handler still exists.
    std::ostringstream address;
    address << static_cast<const void*>(handler.get());
    const std::weak_ptr<PeerConnectionRequestHandler> weak = handler;
    handler.reset();
    // pending still holds both callbacks at this point, so the weak pointer can expire only
    // because they do not own the handler.
    EXPECT_TRUE(weak.expired());
    // The late report raises a debug assertion, which has to be expected here; the count below
    // demands exactly one.
    tavrin::test::ExpectedDebugAssertions expected;
    tavrin::test::CapturedWarnings warnings;
    pending[1](connection, Error("InvalidStateError", "later"));
    EXPECT_EQ(expected.Count(), 1u);
    EXPECT_TRUE(warnings.Contains("PeerConnectionRequestHandler[this=" + address.str() +
                                  "] has already been destroyed. An error [InvalidStateError] occurred trying to set "
                                  "the local description: later"));
}

// ---- stream lists ---------------------------------------------------------------------------------

TEST_F(PeerConnectionRequestHandlerTest, LocalStreamsReplaceWhatTheVectorHeld) {
    const auto held = Media({Stream("audio", "sendonly", 1)});
    const auto local = Media({Stream("video", "sendonly", 2)});
    ON_CALL(*connection, GetLocalStreams()).WillByDefault(Return(MediaStreams{local}));
    // Starts with two entries so that appending, or overwriting just the first, would give a
    // different vector from the single expected stream.
    MediaStreams streams{held, held};
    EXPECT_TRUE(handler->TryHandleLocalStreamsListRequest(connection, &streams));
    EXPECT_EQ(streams, MediaStreams{local});
}

// The list is delivered from a second, fresh call once every sending remote track has its SSRC;
// otherwise the caller's vector stays as it was.
TEST_F(PeerConnectionRequestHandlerTest, RemoteStreamsAreListedOnceEverySendingTrackHasItsSsrc) {
    struct Track {
        const char* kind;
        const char* direction;
        uint32_t ssrc;
    };
    struct Case {
        const char* name;
        // The outer vector lists media streams and the inner one the tracks of each. A track with
        // SSRC 0 gets no SSRC line.
        std::vector<std::vector<Track>> streams;
        bool delivered;
    };
    // Only sendrecv and sendonly tracks need an SSRC. In the row with one unidentified track, the
    // first stream passes and the recvonly track is exempt, but the sendrecv track with 0 holds
    // back the whole list. With no remote streams nothing is left to wait for, so the list is
    // delivered.
    const Case cases[] = {
        {"sendrecv with its SSRC", {{{"audio", "sendrecv", 5}}}, true},
        {"sendrecv without SSRC", {{{"audio", "sendrecv", 0}}}, false},
        {"sendonly without SSRC", {{{"video", "sendonly", 0}}}, false},
        {"recvonly needs none", {{{"audio", "recvonly", 0}}}, true},
        {"inactive needs none", {{{"video", "inactive", 0}}}, true},
        {"one unidentified track of the second stream",
         {{{"audio", "sendonly", 1}}, {{"audio", "recvonly", 0}, {"video", "sendrecv", 0}}},
         false},
        {"every track identified",
         {{{"audio", "sendonly", 1}}, {{"audio", "recvonly", 0}, {"video", "sendrecv", 2}}},
         true},
        {"no remote streams", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MediaStreams remote;
        for (const auto& tracks : c.streams) {
            std::vector<std::shared_ptr<IStream>> streams;
            for (const Track& track : tracks) {
                streams.push_back(Stream(track.kind, track.direction, track.ssrc));
            }
            remote.push_back(Media(streams));
        }
        // The second answer has one stream more than the first, so the delivered vector reveals
        // which of the two calls it came from.
        const auto fresh = Media({Stream("audio", "sendonly", 9)});
        MediaStreams second = remote;
        second.push_back(fresh);
        int calls = 0;
        // The action refers to locals of this pass. Each pass installs a new default, and gmock
        // uses the latest, so an action from an earlier pass is not run again.
        ON_CALL(*connection, GetRemoteStreams()).WillByDefault([&] { return ++calls == 1 ? remote : second; });
        const auto held = Media({Stream("audio", "sendonly", 3)});
        MediaStreams streams{held};
        // The result is true in either case. A caller learns that the tracks are not ready only
        // from the vector, which keeps what it held.
        EXPECT_TRUE(handler->TryHandleRemoteStreamsListRequest(connection, &streams));
        EXPECT_EQ(streams, c.delivered ? second : MediaStreams{held});
        // A list that is not ready costs one call, the check alone; a delivered one costs two, the
        // check and the fresh fetch.
        EXPECT_EQ(calls, c.delivered ? 2 : 1);
    }
}

// Every track is examined, so a section without direction fails the request even after an
// earlier track was found not ready.
TEST_F(PeerConnectionRequestHandlerTest, ARemoteSectionWithoutDirectionThrowsAndLeavesTheVector) {
    for (const bool earlierNotReady : {false, true}) {
        SCOPED_TRACE(earlierNotReady ? "after a track not ready" : "alone");
        MediaStreams remote;
        // A sendrecv track without SSRC already settles that the list cannot be delivered.
        // Stopping the search there would hide the broken section that follows.
        if (earlierNotReady) {
            remote.push_back(Media({Stream("audio", "sendrecv", 0)}));
        }
        // This section has SSRC 4 but no direction line, so the missing direction alone causes the
        // failure.
        remote.push_back(Media({Stream("video", "", 4)}));
        // A single call is allowed: the exception has to leave the request before the second
        // fetch.
        EXPECT_CALL(*connection, GetRemoteStreams()).WillOnce(Return(remote));
        const auto held = Media({Stream("audio", "sendonly", 3)});
        MediaStreams streams{held};
        tavrin::test::CapturingLogSink sink;
        // The catch block is used to look at the message, so a call that returns normally has to
        // be turned into a failure by hand.
        try {
            handler->TryHandleRemoteStreamsListRequest(connection, &streams);
            ADD_FAILURE() << "no exception";
        } catch (const system::TavrinException& e) {
            EXPECT_THAT(e.what(), testing::HasSubstr("Can't get SendRecvType from istream"));
        }
        EXPECT_EQ(streams, MediaStreams{held});
        // Counts the lines that contain the message instead of just looking for one, because the
        // same failure must not be logged twice on its way out.
        size_t warnLines = 0;
        for (const auto& line : sink.Lines()) {
            warnLines += line.message.find("Can't get SendRecvType from istream") != std::string::npos ? 1 : 0;
        }
        EXPECT_EQ(warnLines, 1u);
        testing::Mock::VerifyAndClearExpectations(connection.get());
    }
}

// ---- added streams, statistics, candidates --------------------------------------------------------

TEST_F(PeerConnectionRequestHandlerTest, AddedStreamsAreAllFoundOrNoneIsAdded) {
    const auto first = Stream("audio", "sendonly", 1);
    const auto second = Stream("video", "sendonly", 2);
    // Lies 1000 past the first stream's id, so that it matches neither of the two streams made
    // here.
    const protocol::rtp::StreamIdentifier missing(first->GetStreamId().GetValue() + 1000);
    struct Case {
        const char* name;
        std::vector<AddMediaStreamKey> keys;
        bool expected;
        std::vector<std::shared_ptr<IStream>> added;  // checked when expected
    };
    // The first row asks for the streams in the reverse of their creation order, so the expected
    // order can come only from the keys. In the second row the first key is found before the
    // missing one is reached, yet nothing may be added. Without keys the request still succeeds,
    // and the connection receives one call with an empty vector.
    const Case cases[] = {
        {"all found, in key order", {{second->GetStreamId()}, {first->GetStreamId()}}, true, {second, first}},
        {"the second missing", {{first->GetStreamId()}, {missing}, {second->GetStreamId()}}, false, {}},
        {"no keys", {}, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.expected) {
            // The explicit matcher type names the parameter as a vector of streams, which tells
            // the compiler which AddStream is meant.
            EXPECT_CALL(*connection, AddStream(testing::Matcher<const std::vector<std::shared_ptr<IStream>>&>(
                                         testing::ElementsAreArray(c.added))));
        } else {
            EXPECT_CALL(*connection, AddStream(testing::An<const std::vector<std::shared_ptr<IStream>>&>())).Times(0);
        }
        EXPECT_EQ(handler->TryHandleAddMediaStreamRequest(connection, c.keys), c.expected);
        testing::Mock::VerifyAndClearExpectations(connection.get());
    }
}

TEST_F(PeerConnectionRequestHandlerTest, StatisticsComeFromTheRetrieverUnchanged) {
    // The subscribe function exists just to make a valid observable. The test compares pointers,
    // so the handler has to return this very object and not wrap it.
    retriever->observable = observableFactory->CreateObservable<IStatisticsRetriever::StatisticsList, std::string>(
        [](const std::shared_ptr<observable::ISubscriber<IStatisticsRetriever::StatisticsList, std::string>>&)
            -> std::unique_ptr<disposable::IDisposable> { return std::make_unique<disposable::NullDisposable>(); });
    EXPECT_EQ(handler->TryHandleStatisticsListRequest(connection), retriever->observable);
    EXPECT_EQ(retriever->askedFor, connection);
}

TEST_F(PeerConnectionRequestHandlerTest, CandidatesAreAppendedInListOrderAfterTheGatheringState) {
    const auto a = std::make_shared<RtcIceCandidate>("candidate:a", std::string("0"), 0);
    const auto b = std::make_shared<RtcIceCandidate>("candidate:b", std::string("0"), 0);
    const auto held = std::make_shared<RtcIceCandidate>("candidate:held", std::string("0"), 0);
    // Each push goes to the front, so a followed by b leaves the list as b, a. With held already
    // in the caller's vector, the result is held, b, a: candidates are appended, whereas the
    // stream lists replace what was there.
    localCandidates.PushFront(std::shared_ptr<RtcIceCandidate>(a));
    localCandidates.PushFront(std::shared_ptr<RtcIceCandidate>(b));
    ON_CALL(*connection, GetIceGatheringState()).WillByDefault(Return(RtcIceGatheringStateType::kGathering));
    // Starts at a state other than the one the connection reports, so that a handler which forgot
    // to write it would be noticed.
    RtcIceGatheringStateType state = RtcIceGatheringStateType::kNew;
    IPeerConnectionRequestHandler::Candidates candidates{held};
    EXPECT_TRUE(handler->TryHandleCandidatesListRequest(connection, &state, &candidates));
    EXPECT_EQ(state, RtcIceGatheringStateType::kGathering);
    EXPECT_EQ(candidates, (IPeerConnectionRequestHandler::Candidates{held, b, a}));
}

// ---- cold observables -----------------------------------------------------------------------------

// Each candidate's outcome: "a" accepted, "r" rejected, both reported inside AddIceCandidate.
TEST_F(PeerConnectionRequestHandlerTest, AddedCandidatesMergeIntoOneResult) {
    struct Case {
        const char* name;
        std::string outcomes;
        Events expected;
    };
    // In the row ara the first candidate gives true and the second ends the result with its error.
    // The third is accepted as well, but its report comes after the end and adds neither a true
    // nor a completion. In rrr only the first error is seen.
    const Case cases[] = {
        {"all accepted", "aaa", {"true", "true", "true", "|"}},
        {"the second rejected", "ara", {"true", "#OperationError"}},
        {"every one rejected", "rrr", {"#OperationError"}},
        {"no candidates complete at once", "", {"|"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IPeerConnectionRequestHandler::Candidates candidates;
        for (size_t i = 0; i < c.outcomes.size(); ++i) {
            candidates.push_back(std::make_shared<RtcIceCandidate>("candidate:" + std::to_string(i), boost::none, 0));
        }
        std::vector<std::string> added;
        ON_CALL(*connection, AddIceCandidate(_, _, _))
            .WillByDefault([&](const std::shared_ptr<RtcIceCandidate>& candidate,
                               const IRtcPeerConnection::RtcPeerConnectionSuccessCallback& onSuccess,
                               const IRtcPeerConnection::RtcPeerConnectionErrorCallback& onError) {
                // The count keeps growing across both subscriptions, and the remainder starts the
                // outcomes again: with three candidates the fourth call has index 3 % 3 = 0. An
                // empty outcome string means no candidates, so this line is not reached with a
                // divisor of 0.
                const size_t index = added.size() % c.outcomes.size();
                added.push_back(candidate->candidate);
                if (c.outcomes[index] == 'a') {
                    onSuccess(connection);
                } else {
                    onError(connection, Error("OperationError", "rejected"));
                }
            });
        const auto result = handler->HandleAddCandidatesRequest(connection, candidates);
        // Asking for the result must not touch the connection yet; the candidates are handed over
        // when someone subscribes.
        EXPECT_TRUE(added.empty());
        Events events;
        auto subscription = Subscribe(result, &events);
        EXPECT_EQ(events, c.expected);
        std::vector<std::string> expectedAdded;
        for (const auto& candidate : candidates) {
            expectedAdded.push_back(candidate->candidate);
        }
        EXPECT_EQ(added, expectedAdded);  // every candidate handed over, in order, also after an error
        // A second subscription repeats the whole work instead of replaying stored events, hence
        // the doubled count of added candidates.
        Events again;
        auto second = Subscribe(result, &again);
        EXPECT_EQ(again, c.expected);
        EXPECT_EQ(added.size(), 2 * candidates.size());
    }
}

// The connection reports on its own thread after the subscription returned: completion comes
// with the last candidate's report.
TEST_F(PeerConnectionRequestHandlerTest, AddedCandidatesReportedLaterCompleteWithTheLastReport) {
    std::vector<IRtcPeerConnection::RtcPeerConnectionSuccessCallback> pending;
    ON_CALL(*connection, AddIceCandidate(_, _, _))
        .WillByDefault(
            [&pending](const std::shared_ptr<RtcIceCandidate>&,
                       const IRtcPeerConnection::RtcPeerConnectionSuccessCallback& onSuccess,
                       const IRtcPeerConnection::RtcPeerConnectionErrorCallback&) { pending.push_back(onSuccess); });
    const IPeerConnectionRequestHandler::Candidates candidates{
        std::make_shared<RtcIceCandidate>("candidate:0", boost::none, 0),
        std::make_shared<RtcIceCandidate>("candidate:1", boost::none, 0)};
    Events events;
    auto subscription = Subscribe(handler->HandleAddCandidatesRequest(connection, candidates), &events);
    // Both candidates are handed over at once; the second does not wait for the report on the
    // first.
    ASSERT_EQ(pending.size(), 2u);
    // The later candidate reports first. It gives a true but no completion, since completion waits
    // for the number of outstanding reports to reach zero, not for the last candidate in the list.
    // Joining each thread makes the events safe to read.
    std::thread([&pending, this] { pending[1](connection); }).join();
    EXPECT_EQ(events, (Events{"true"}));
    std::thread([&pending, this] { pending[0](connection); }).join();
    EXPECT_EQ(events, (Events{"true", "true", "|"}));
}

TEST_F(PeerConnectionRequestHandlerTest, OffersAndAnswersAreMadePerSubscription) {
    const auto options = std::make_shared<RtcOfferOptions>();
    for (const bool offer : {true, false}) {
        for (const bool fails : {false, true}) {
            SCOPED_TRACE(std::string(offer ? "offer" : "answer") + (fails ? ", failing" : ""));
            int made = 0;
            // CreateOffer and CreateAnswer take the same callbacks and options, so one action
            // serves both, and made counts whichever is called.
            const auto make = [&](const IRtcPeerConnection::RtcSessionDescriptionCallback& onSuccess,
                                  const IRtcPeerConnection::RtcPeerConnectionErrorCallback& onError,
                                  const std::shared_ptr<RtcOfferOptions>& given) {
                ++made;
                EXPECT_EQ(given, options);
                if (fails) {
                    onError(connection, Error("InvalidStateError", "closed"));
                } else {
                    onSuccess(connection, std::make_shared<RtcSessionDescription>());
                }
            };
            ON_CALL(*connection, CreateOffer(_, _, _)).WillByDefault(make);
            ON_CALL(*connection, CreateAnswer(_, _, _)).WillByDefault(make);
            // These expectations name no action, so gmock runs the defaults set just above. Zero
            // calls for the other method shows that an offer request does not make an answer, or
            // the reverse.
            EXPECT_CALL(*connection, CreateOffer(_, _, _)).Times(offer ? 2 : 0);
            EXPECT_CALL(*connection, CreateAnswer(_, _, _)).Times(offer ? 0 : 2);
            const auto result = offer ? handler->HandleCreateOffer(connection, options)
                                      : handler->HandleCreateAnswer(connection, options);
            // Nothing is created until a subscription starts, even though the request has already
            // returned its observable.
            EXPECT_EQ(made, 0);
            // Success gives the description followed by completion; a failure gives the error
            // alone, with no completion after it.
            const Events expected = fails ? Events{"#InvalidStateError"} : Events{"description", "|"};
            for (int subscription = 1; subscription <= 2; ++subscription) {
                Events events;
                auto disposable = Subscribe(result, &events);
                EXPECT_EQ(events, expected);
                // Each subscription asks the connection again, so the count equals the
                // subscription's number: 1, then 2.
                EXPECT_EQ(made, subscription);
            }
            // Checks the call counts for this combination and removes them, since the next one
            // expects different numbers on the same connection. The defaults remain until they are
            // set again.
            testing::Mock::VerifyAndClearExpectations(connection.get());
        }
    }
}

TEST_F(PeerConnectionRequestHandlerTest, AnOfferReportedAfterTheSubscriptionEndedIsDropped) {
    IRtcPeerConnection::RtcSessionDescriptionCallback pending;
    ON_CALL(*connection, CreateOffer(_, _, _))
        .WillByDefault([&pending](const IRtcPeerConnection::RtcSessionDescriptionCallback& onSuccess,
                                  const IRtcPeerConnection::RtcPeerConnectionErrorCallback&,
                                  const std::shared_ptr<RtcOfferOptions>&) { pending = onSuccess; });
    Events events;
    // The request is made without options, and the connection keeps the success callback instead
    // of calling it.
    auto subscription = Subscribe(handler->HandleCreateOffer(connection, nullptr), &events);
    // Ends the subscription first and then drops the handler, so the callback left in pending is
    // the one thing that remains of the request.
    subscription.reset();
    handler.reset();
    ASSERT_TRUE(pending);
    // The late description must be swallowed: the callback has to cope with both the subscriber
    // and the handler being gone, and must not write to events.
    pending(connection, std::make_shared<RtcSessionDescription>());
    EXPECT_TRUE(events.empty());
}

// ---- bit-rate limits ------------------------------------------------------------------------------

TEST_F(PeerConnectionRequestHandlerTest, BitRateLimitsReachEveryLocalVideoStreamOnly) {
    const auto video1 = Stream("video", "sendonly", 1);
    const auto video2 = Stream("video", "sendonly", 2);
    const auto audio = Stream("audio", "sendonly", 3);
    // A video stream like the first two, but listed as remote, so it tells apart a handler that
    // picks by kind alone from one that looks at the local list.
    const auto remoteVideo = Stream("video", "recvonly", 4);
    std::vector<std::string> published;
    std::vector<std::unique_ptr<disposable::IDisposable>> registrations;
    for (const auto& entry : std::vector<std::pair<std::string, std::shared_ptr<IStream>>>{
             {"video1", video1}, {"video2", video2}, {"audio", audio}, {"remote", remoteVideo}}) {
        registrations.push_back(entry.second->RegisterBitRateOverrideObserver(
            [&published, name = entry.first](const protocol::bitrate::BitRateOverride& bitRateOverride) {
                std::ostringstream text;
                text << name << " " << bitRateOverride;
                published.push_back(text.str());
                return true;
            }));
    }
    // Audio and video1 share one media stream, so the choice has to be made for each track and not
    // for the media stream as a whole.
    MediaStreams local{Media({audio, video1}), Media({video2})};
    ON_CALL(*connection, GetLocalStreams()).WillByDefault(Return(local));
    ON_CALL(*connection, GetRemoteStreams()).WillByDefault(Return(MediaStreams{Media({remoteVideo})}));

    handler->HandleSetBitrateLimitRequest(connection, 300000);
    // Removing a limit is also published, as an override without a value, which prints as N/A. The
    // expected order follows the local list, video1 before video2, with both set events ahead of
    // both removals.
    handler->HandleRemoveBitrateLimitRequest(connection);
    EXPECT_EQ(published,
              (std::vector<std::string>{
                  "video1 BitRateOverride[BitsPerSecond=300000]", "video2 BitRateOverride[BitsPerSecond=300000]",
                  "video1 BitRateOverride[BitsPerSecond=N/A]", "video2 BitRateOverride[BitsPerSecond=N/A]"}));

    published.clear();
    // The newer default takes the place of the earlier one, so the local list now has no video.
    // The request must then pass quietly and publish nothing, not even to video1 and video2, which
    // still exist.
    ON_CALL(*connection, GetLocalStreams()).WillByDefault(Return(MediaStreams{Media({audio})}));
    handler->HandleSetBitrateLimitRequest(connection, 100000);
    EXPECT_TRUE(published.empty());
}

}  // namespace
}  // namespace webrtc
}  // namespace tavrin
