/*
 * Runs the peer connections of a small media server: an upload leg receives a publisher's tracks,
 * and download legs send them on to subscribers. One thread serves a queue of tasks; Run posts a
 * task and waits, so legs are made, answered and released one after another. A leg starts with
 * CreateOffer and goes on with ApplyAnswer, and a download leg needs an upload leg whose media is
 * already known. RTP flows from the publisher's track through a shared Relay, for silenceable legs
 * through a second switched one, to the download connections. The legs_ map has a mutex of its
 * own, so that counters and switches can be reached without queueing.
 */
#include "SfuLegs.h"

#include "BitRateMeter.h"
#include "CandidateAddresses.h"
#include "ConnectionSteps.h"
#include "DownloadLoss.h"
#include "LegFactories.h"
#include "OfferedVideoCodec.h"
#include "OpusInBandFec.h"
#include "RtpCapture.h"

#include "Common/Disposable/IDisposable.h"
#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/Statistics/ITimeSeries.h"
#include "Common/Statistics/Metric.h"
#include "Common/Statistics/MonitoredResource.h"
#include "Common/Statistics/Point.h"
#include "Common/Statistics/StatisticsVisitOptions.h"
#include "Common/Threading/FutureStatus.h"
#include "Common/Threading/IFuture.h"
#include "Peer/CommonObjectFactory.h"
#include "Pipeline/Payload.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderReportPacket.h"
#include "Protocol/Sdp/Sdp.h"
#include "Protocol/Sdp/SdpAccessHelper.h"
#include "Protocol/Sdp/SdpObjectFactory.h"
#include "Protocol/Sdp/SdpReader.h"
#include "Protocol/Sdp/SdpWriter.h"
#include "Webrtc/IMediaStream.h"
#include "Webrtc/IMediaStreamTrack.h"
#include "Webrtc/IRtcPeerConnection.h"
#include "Webrtc/IRtcPeerConnectionBuilder.h"
#include "Webrtc/IRtcPeerConnectionBuilderFactory.h"
#include "Webrtc/IStreamManager.h"
#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/IStreamSubscription.h"
#include "Webrtc/RtcIceConnectionStateType.h"
#include "Webrtc/RtcSdpType.h"
#include "Webrtc/RtcSessionDescription.h"
#include "Webrtc/RtcSocketOptions.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <future>
#include <iomanip>
#include <iterator>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace testbackend {

namespace {

using namespace std::chrono_literals;
// Bounds each wait on a connection: an offer or description step, the reading of feedback, and the
// clean-up at release.
constexpr auto kStepTimeout = 10s;
// A "packets forwarded" line at the first packet of a leg and then at every this many.
constexpr uint64_t kForwardedReportInterval = 500;

using Connection = webrtc::IRtcPeerConnection;
using Description = std::shared_ptr<webrtc::RtcSessionDescription>;

// The step receives three callbacks, in this order: one for a description, one for success without
// a result, and one for failure. Callers pass a null description pointer when the step yields
// none.
bool Await(const ConnectionStep& step, Description* description, std::string* error) {
    return AwaitConnectionStep(step, kStepTimeout, description, error);
}

const char* IceStateName(webrtc::RtcIceConnectionStateType state) {
    switch (state) {
        case webrtc::RtcIceConnectionStateType::kNew:
            return "new";
        case webrtc::RtcIceConnectionStateType::kChecking:
            return "checking";
        case webrtc::RtcIceConnectionStateType::kConnected:
            return "connected";
        case webrtc::RtcIceConnectionStateType::kCompleted:
            return "completed";
        case webrtc::RtcIceConnectionStateType::kFailed:
            return "failed";
        case webrtc::RtcIceConnectionStateType::kDisconnected:
            return "disconnected";
        case webrtc::RtcIceConnectionStateType::kClosed:
            return "closed";
    }
    // Reached only for a value outside the enumerators above.
    return "unknown";
}

// SDP travels with CRLF line ends; the writer ends lines with LF only.
std::string WithCarriageReturns(const std::string& text) {
    std::string result;
    result.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) {
            result += '\r';
        }
        result += text[i];
    }
    return result;
}

// The candidate pairs that ICE keeps alive, as the connection's statistics give them: one
// round-trip-time series per pair, labelled with both transport addresses. A pair's line is
// "<local address>:<port> <-> <remote address>:<port>" (the local address is the one the socket is
// bound to); each pair once.
std::vector<std::string> PingedPairs(const Connection& connection) {
    std::vector<std::string> pairs;
    using List = std::vector<std::shared_ptr<statistics::ITimeSeries>>;
    const auto subscription = connection.GetStats()->Subscribe(Connection::StatsObservable::SubscriberType(
        [&pairs](const List& list) {
            for (const auto& series : list) {
                // The statistics hold other series too; only round-trip times stand for a pair
                // that is being checked.
                if (series->GetMetric()->GetType() != "StunRoundTripTime") {
                    continue;
                }
                const auto& labels = series->GetMonitoredResource()->GetLabels();
                const auto label = [&labels](const char* key) {
                    const auto found = labels.find(key);
                    // A missing label shows as "?" so that the pair is still listed.
                    return found == labels.end() ? std::string("?") : found->second;
                };
                const std::string pair = label("localAddress") + ":" + label("localPort") + " <-> " +
                                         label("remoteAddress") + ":" + label("remotePort");
                // Several series can carry the same addresses, so a linear search drops repeats
                // and keeps the order of the first sightings.
                if (std::find(pairs.begin(), pairs.end(), pair) == pairs.end()) {
                    pairs.push_back(pair);
                }
            }
        },
        [] {}, [](const std::string&) {}));
    return pairs;
}

// The client's feedback a download leg has counted, summed over the leg's streams: " <name>=<total>" for
// each count named (the last, of requests for packets the leg no longer holds), from the latest point of
// each stream's series. Read on the connection's thread and waited for; " unavailable" when they do not come.
std::string FeedbackTotals(const Connection& connection) {
    // The names must match the metric types exactly. Each total is stored at the index of its
    // name, so an entry added here is also summed and printed.
    static const char* const kNames[] = {"NackCount", "RetransmissionRequestCount", "PictureLossIndication",
                                         "NackCountForExpiredPacket"};
    struct Totals {
        std::mutex mutex;
        std::condition_variable condition;
        bool done = false;
        bool failed = false;
        int64_t values[std::size(kNames)] = {};
    };
    // Shared with the callbacks rather than kept on the stack: after a timeout this function
    // returns, and a callback may still arrive.
    const auto totals = std::make_shared<Totals>();
    // Ends the wait for either outcome. A failure sticks, so a later completion cannot turn an
    // incomplete sum into a valid one.
    const auto finish = [totals](bool failed) {
        std::lock_guard<std::mutex> lock(totals->mutex);
        totals->failed = totals->failed || failed;
        totals->done = true;
        totals->condition.notify_all();
    };
    using List = std::vector<std::shared_ptr<statistics::ITimeSeries>>;
    const auto subscription = connection.GetStats()->Subscribe(Connection::StatsObservable::SubscriberType(
        [totals](const List& list) {
            std::lock_guard<std::mutex> lock(totals->mutex);
            for (const auto& series : list) {
                const auto& type = series->GetMetric()->GetType();
                for (size_t index = 0; index < std::size(kNames); ++index) {
                    if (type != kNames[index]) {
                        continue;
                    }
                    // Each point visited overwrites the one before, so the last one counts, and a
                    // series without points adds 0. Two streams whose last NackCount values are 3
                    // and 4 give " NackCount=7".
                    int64_t latest = 0;
                    series->VisitPoints(
                        [&latest](const statistics::Point& point, statistics::StatisticsVisitOptions) {
                            latest = point.GetValue().GetInteger();
                        },
                        statistics::StatisticsVisitOptions());
                    totals->values[index] += latest;
                }
            }
        },
        [finish] { finish(false); }, [finish](const std::string&) { finish(true); }));
    std::unique_lock<std::mutex> lock(totals->mutex);
    // The predicate also covers callbacks that ran before the wait began. The returned text starts
    // with a space because callers append it directly to the word FEEDBACK.
    if (!totals->condition.wait_for(lock, kStepTimeout, [&totals] { return totals->done; }) || totals->failed) {
        return " unavailable";
    }
    std::string text;
    for (size_t index = 0; index < std::size(kNames); ++index) {
        text += std::string(" ") + kNames[index] + "=" + std::to_string(totals->values[index]);
    }
    return text;
}

// Reports events of one leg; kept by the listeners, so a late event never reaches a released leg.
class LegReporter {
public:
    LegReporter(std::function<void(const std::string&)> onEvent, std::string name)
        : onEvent_(std::move(onEvent)), name_(std::move(name)) {}

    void Say(const std::string& what) const {
        if (onEvent_) {
            onEvent_("LEG " + name_ + " " + what);
        }
    }

    // Called for each packet, so it uses a relaxed counter and seldom reports. fetch_add returns
    // the earlier value, hence the + 1: lines appear at packets 1, 500, 1000 and so on.
    void CountForwarded() {
        const uint64_t count = forwarded_.fetch_add(1, std::memory_order_relaxed) + 1;
        if (count == 1 || count % kForwardedReportInterval == 0) {
            Say("PACKETS_FORWARDED " + std::to_string(count));
        }
    }

    uint64_t GetForwarded() const { return forwarded_.load(std::memory_order_relaxed); }

    // The pairs ICE keeps alive, named the first time the connection's statistics list any.
    void SayPairsOnce(const Connection& connection) {
        // Spares the statistics query once the pairs are out.
        if (pairsSaid_.load()) {
            return;
        }
        const auto pairs = PingedPairs(connection);
        // An empty list leaves the flag unset, so a later event tries again. The exchange lets
        // just one of two concurrent callers print the pairs.
        if (pairs.empty() || pairsSaid_.exchange(true)) {
            return;
        }
        for (const auto& pair : pairs) {
            Say("ICE pair " + pair);
        }
    }

    // The candidates of the leg's offer and of its client's answer, named when ICE connects.
    void SetCandidates(bool local, const std::string& sdp) {
        // Parsed before the lock is taken, which then covers only the assignment.
        auto addresses = CandidateAddresses::FromSdp(sdp);
        std::lock_guard<std::mutex> lock(mutex_);
        (local ? local_ : remote_) = std::move(addresses);
    }

    void SayIceState(webrtc::RtcIceConnectionStateType state) const {
        std::string line = std::string("ICE ") + IceStateName(state);
        if (state == webrtc::RtcIceConnectionStateType::kConnected ||
            state == webrtc::RtcIceConnectionStateType::kCompleted) {
            // The lock ends with this block, so the event callback in Say does not run while the
            // mutex is held.
            std::lock_guard<std::mutex> lock(mutex_);
            line += " " + CandidateAddresses::DescribePair(local_, remote_);
        }
        Say(line);
    }

private:
    const std::function<void(const std::string&)> onEvent_;
    const std::string name_;
    std::atomic<uint64_t> forwarded_{0};
    std::atomic<bool> pairsSaid_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> local_;
    std::vector<std::string> remote_;
};

// One track of a publisher as its download legs send it: an origin of its own on the stream bus, fed
// with the RTP of a subscription to the publisher's track and, as a translator forwards them, its sender
// reports (the RTP crosses unchanged, so they tie its time stamps to the publisher's clock, which keeps
// the tracks in step at a subscriber). Key-frame requests go back the other way; nothing else of RTCP
// crosses, so that each leg's receiver reports stay its own.
struct Relay {
    // Chooses the treatment of the track: corruption applies to video, notes on in-band FEC to
    // audio, and the bytes count towards the meter of the right kind.
    bool video = false;
    // The publisher's SSRC of the track, from its first packet.
    std::atomic<bool> hasSsrc{false};
    // Written before hasSsrc becomes true, so a reader that sees the flag also sees the value.
    std::atomic<uint32_t> ssrc{0};
    // What the publisher sends of the track.
    std::shared_ptr<BitRateMeter> received = std::make_shared<BitRateMeter>();
    // The relay owns both ends. Its handlers hold them weakly, so that neither end keeps the other
    // alive.
    std::shared_ptr<webrtc::IStreamOrigin> origin;
    std::shared_ptr<webrtc::IStreamSubscription> source;
    std::vector<std::unique_ptr<disposable::IDisposable>> registrations;

    // The handlers go first, so that no packet or report is passed on while the two ends are being
    // closed. Both ends must exist, which holds for any relay that MakeRelay or MakeSwitchedRelay
    // returns.
    void Close() {
        registrations.clear();
        origin->Close();
        source->Close();
    }
};

// The bytes of an RTP packet without its SRTP tag: the fixed header, the contributing sources and what the
// payload holds (header extension, payload, padding).
size_t RtpPacketSize(const pipeline::Payload& packet) {
    // With two contributing sources and 160 bytes of data a packet counts 12 + 4 * 2 + 160 = 180
    // bytes.
    constexpr size_t kFixedHeaderSize = 12;
    const size_t sources = packet.GetPayloadInfo().GetMediaType() == pipeline::MediaType::kRtp
                               ? packet.GetPayloadInfo().GetRtpInfo().contributingSrcCount
                               : 0;
    const size_t data = packet.HasMediaDataAsBuffer2()   ? packet.GetBuffer2().GetTotalSize()
                        : packet.HasMediaDataAsIBuffer() ? packet.GetMediaData()->GetSize()
                                                         : 0;
    return kFixedHeaderSize + 4 * sources + data;
}

// Tells the loss of the download legs which Opus packets of the track carry in-band FEC, from what the
// publisher sent in the clear. No allocation: a packet is read on the stack.
class InBandFecNotes {
public:
    InBandFecNotes(std::shared_ptr<DownloadLoss> loss, const std::shared_ptr<protocol::sdp::Sdp>& sdp)
        : loss_(std::move(loss)) {
        // Without a loss to tell, or when the track's SDP does not describe exactly one medium,
        // opus_ stays unset. Note then returns at once, which is also what keeps it from using a
        // null loss_.
        if (loss_ != nullptr && sdp != nullptr && sdp->GetSdpMedias().size() == 1) {
            opus_ = protocol::sdp::SdpAccessHelper::TryGetPayloadType(sdp->GetSdpMedias().front(),
                                                                      pipeline::MediaProtocol::kOpus);
        }
    }

    void Note(const pipeline::Payload& packet) const {
        if (!opus_ || packet.GetPayloadInfo().GetMediaType() != pipeline::MediaType::kRtp ||
            packet.GetPayloadInfo().GetRtpInfo().type != *opus_) {
            return;
        }
        const auto& rtp = packet.GetPayloadInfo().GetRtpInfo();
        const size_t from = size_t{rtp.headerSize} + rtp.extensionHeaderSize;
        const size_t total = packet.HasMediaDataAsBuffer2()   ? static_cast<size_t>(packet.GetBuffer2().GetTotalSize())
                             : packet.HasMediaDataAsIBuffer() ? packet.GetMediaData()->GetSize()
                                                              : 0;
        // Keeps the unsigned subtraction below from wrapping when the sizes named in the packet's
        // values exceed the data that is there.
        if (total < from + rtp.footerSize) {
            return;
        }
        uint8_t opus[1500];
        // With total 100, from 8 and a footer of 4, the 88 bytes from offset 8 are read. A longer
        // packet is cut to the size of the stack array.
        const size_t size = std::min(sizeof(opus), total - from - rtp.footerSize);
        if (packet.HasMediaDataAsBuffer2()) {
            memory::Buffer2ViewAccessor::ReadBytes(memory::Buffer2View<const uint8_t*>(packet.GetBuffer2()), opus, from,
                                                   size);
        } else {
            const auto& data = *packet.GetMediaData();
            for (size_t index = 0; index < size; ++index) {
                opus[index] = data.GetUInt8(from + index);
            }
        }
        if (OpusInBandFec::Carries(opus, size)) {
            // The loss finds the packet again by SSRC and sequence number, so both are reduced to
            // the widths they have in an RTP header, 32 and 16 bits.
            loss_->NoteInBandFec(static_cast<uint32_t>(packet.GetPayloadIdentifier().GetValue() & 0xffffffff),
                                 static_cast<uint16_t>(packet.GetSequenceNumber()));
        }
    }

private:
    const std::shared_ptr<DownloadLoss> loss_;
    boost::optional<protocol::sdp::SdpRtpPayloadType> opus_;
};

// The relay's sender reports to its origin, and key-frame requests of the origin's subscribers back to
// the relay's source.
void RelayReportsAndKeyFrameRequests(Relay* relay) {
    // Held weakly on both paths: strong references would let the source's handler keep the origin
    // alive and the origin's observer keep the source alive, a cycle. A handler returns false once
    // its target is gone.
    const std::weak_ptr<webrtc::IStreamOrigin> origin = relay->origin;
    relay->registrations.push_back(relay->source->RegisterSenderReportHandler(
        [origin](const std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>& report) {
            const auto target = origin.lock();
            if (target != nullptr) {
                target->PublishSenderReport(report);
            }
            return target != nullptr;
        }));
    const std::weak_ptr<webrtc::IStreamSubscription> source = relay->source;
    relay->registrations.push_back(
        relay->origin->RegisterKeyFrameRequestObserver([source](const protocol::rtcp::KeyFrameRequest& request) {
            const auto target = source.lock();
            if (target != nullptr) {
                target->PublishKeyFrameRequest(request);
            }
            return target != nullptr;
        }));
}

// Makes the relay that all download legs of a publisher share, so each packet is captured, noted
// and counted once, however many legs send it. Returns null when either end cannot be made.
std::shared_ptr<Relay> MakeRelay(webrtc::IStreamManager& streams, const std::shared_ptr<webrtc::IStream>& track,
                                 bool video, const std::shared_ptr<RtpCapture>& capture,
                                 const std::shared_ptr<DownloadLoss>& loss,
                                 const std::shared_ptr<VideoCorruption>& corruption) {
    auto relay = std::make_shared<Relay>();
    relay->video = video;
    relay->source = track->CreateStreamSubscription(boost::none, boost::none, boost::none, boost::none);
    relay->origin = streams.CreateStream(track->GetSdp());
    if (relay->source == nullptr || relay->origin == nullptr) {
        // Only one of the two may have been made; it is closed here because no relay will be
        // handed out to do so later.
        for (const std::shared_ptr<webrtc::IStream>& made :
             {std::shared_ptr<webrtc::IStream>(relay->source), std::shared_ptr<webrtc::IStream>(relay->origin)}) {
            if (made != nullptr) {
                made->Close();
            }
        }
        return nullptr;
    }
    const std::weak_ptr<webrtc::IStreamOrigin> origin = relay->origin;
    // A null loss switches the notes off for video, as in-band FEC belongs to Opus.
    const auto notes = std::make_shared<const InBandFecNotes>(video ? nullptr : loss, track->GetSdp());
    relay->registrations.push_back(relay->source->RegisterRtpMessageHandler(
        [origin, capture, notes, received = relay->received, corruption = video ? corruption : nullptr,
         self = std::weak_ptr<Relay>(relay)](const std::shared_ptr<pipeline::Payload>& payload) {
            const auto target = origin.lock();
            if (target == nullptr) {
                return false;
            }
            received->Count(RtpPacketSize(*payload));
            // Only the first packet sets the SSRC; SentMeters later uses it to find what the
            // download loss let through for this track.
            if (const auto relayed = self.lock(); relayed != nullptr && !relayed->hasSsrc.load()) {
                relayed->ssrc.store(static_cast<uint32_t>(payload->GetPayloadIdentifier().GetValue() & 0xffffffff));
                relayed->hasSsrc.store(true);
            }
            if (capture != nullptr) {
                // Capture and notes come before the corruption, so the file and the FEC notes
                // reflect what the publisher sent, and only the download legs get the altered
                // video.
                capture->Write(*payload);
            }
            notes->Note(*payload);
            target->PublishRtpMessage(corruption != nullptr ? corruption->Apply(payload) : payload);
            return true;
        },
        "a publisher's track relayed to its download legs"));
    RelayReportsAndKeyFrameRequests(relay.get());
    return relay;
}

// One download leg's own copy of a relay's track: the relay's RTP while the switch is on, its sender reports
// always, and the leg client's key-frame requests back to the relay. The switch is read relaxed, once per
// packet: a late packet or two after it turns is of no matter.
std::shared_ptr<Relay> MakeSwitchedRelay(webrtc::IStreamManager& streams, const Relay& shared,
                                         const std::shared_ptr<const std::atomic<bool>>& forwarding) {
    auto relay = std::make_shared<Relay>();
    relay->video = shared.video;
    // Subscribes to the shared relay's origin and not to the publisher's track, so the packets
    // have already been captured, noted and, for video, corrupted. This relay's own meter and SSRC
    // stay unused; figures come from the shared relay.
    relay->source = shared.origin->CreateStreamSubscription(boost::none, boost::none, boost::none, boost::none);
    relay->origin = streams.CreateStream(shared.origin->GetSdp());
    if (relay->source == nullptr || relay->origin == nullptr) {
        for (const std::shared_ptr<webrtc::IStream>& made :
             {std::shared_ptr<webrtc::IStream>(relay->source), std::shared_ptr<webrtc::IStream>(relay->origin)}) {
            if (made != nullptr) {
                made->Close();
            }
        }
        return nullptr;
    }
    const std::weak_ptr<webrtc::IStreamOrigin> origin = relay->origin;
    relay->registrations.push_back(relay->source->RegisterRtpMessageHandler(
        [origin, forwarding](const std::shared_ptr<pipeline::Payload>& payload) {
            if (!forwarding->load(std::memory_order_relaxed)) {
                // A packet that is held back still counts as handled, so the answer is the same as
                // for one that was passed on, and forwarding can resume later. Nothing is
                // buffered: packets that come while the switch is off are lost to this leg.
                return true;
            }
            const auto target = origin.lock();
            if (target != nullptr) {
                target->PublishRtpMessage(payload);
            }
            return target != nullptr;
        },
        "a relayed track switched for one download leg"));
    RelayReportsAndKeyFrameRequests(relay.get());
    return relay;
}

}  // namespace

// The state of one peer connection. Upload legs fill relays; download legs fill sources, counters
// and, when silenceable, switched. Tasks on the serving thread build and take apart a leg; other
// threads find it through legs_ under legsMutex_ and use only its reporter and its forwarding
// switch.
struct SfuLegs::Leg {
    std::string streamId;
    bool upload = false;
    std::shared_ptr<LegReporter> reporter;
    uint64_t connectionId = 0;
    std::shared_ptr<Connection> connection;
    // An upload leg's tracks as its download legs send them, made for the first of those.
    std::vector<std::shared_ptr<Relay>> relays;
    // The subscriptions that count what reaches a download leg, and its bit-rates.
    std::vector<std::shared_ptr<webrtc::IStreamSubscription>> counters;
    // These two count what is handed to a download leg. They are the leg's figures only when there
    // is no download loss; otherwise SentMeters takes the loss's own meters.
    std::shared_ptr<BitRateMeter> sentVideo = std::make_shared<BitRateMeter>();
    std::shared_ptr<BitRateMeter> sentAudio = std::make_shared<BitRateMeter>();
    // A download leg's tracks, and the bytes it had received (upload) or sent (download) at the last figures.
    std::vector<std::shared_ptr<Relay>> sources;
    // A silenceable download leg's copies of those tracks, which it sends, and their switch.
    std::vector<std::shared_ptr<Relay>> switched;
    // Null for an upload leg and for a download leg that cannot be silenced, which is how
    // TrySetForwarding recognises them.
    std::shared_ptr<std::atomic<bool>> forwarding;
    // Lets ReportFigures turn running totals into the bytes since its last line.
    uint64_t reportedBytes = 0;
    std::vector<std::unique_ptr<disposable::IDisposable>> registrations;
};

// Without given factories they are made on the serving thread, with this loss.
SfuLegs::SfuLegs(std::function<void(const std::string&)> onEvent, std::shared_ptr<DownloadLoss> downloadLoss)
    : SfuLegs(nullptr, std::move(onEvent), std::move(downloadLoss)) {}

SfuLegs::SfuLegs(std::shared_ptr<LegFactories> factories, std::function<void(const std::string&)> onEvent)
    : SfuLegs(std::move(factories), std::move(onEvent), nullptr) {}

// The other two constructors end here. The thread starts in the body, when the members have been
// initialised.
SfuLegs::SfuLegs(std::shared_ptr<LegFactories> factories, std::function<void(const std::string&)> onEvent,
                 std::shared_ptr<DownloadLoss> downloadLoss)
    : onEvent_(std::move(onEvent)), factories_(std::move(factories)), downloadLoss_(downloadLoss) {
    thread_ = std::thread([this] { Serve(); });
    try {
        if (factories_ == nullptr) {
            // Runs as a task so that the factories are created on the thread that uses them and,
            // in the destructor, releases them. An exception from their constructor comes back
            // through Run.
            Run([this, &downloadLoss] { factories_ = std::make_shared<LegFactories>(downloadLoss); });
        }
    } catch (...) {
        {
            // A constructor that throws gets no destructor call, and destroying a thread that is
            // still joinable ends the process. So the thread is stopped and joined here before the
            // exception goes on.
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        condition_.notify_all();
        thread_.join();
        throw;
    }
}

SfuLegs::~SfuLegs() {
    // Legs go first, then the factories they were built from, and all of it on the serving thread,
    // which must still be running; stopping_ is set only afterwards.
    Run([this] {
        std::vector<std::string> names;
        {
            std::lock_guard<std::mutex> lock(legsMutex_);
            // Subscribers first, so that no origin goes while a leg still sends it.
            for (const auto& entry : legs_) {
                if (!entry.second->upload) {
                    // Download legs go to the front and upload legs to the back: upload A,
                    // download B and download C met in this order give C, B, A. Names are
                    // collected first because ReleaseLeg takes legsMutex_ itself and erases from
                    // the map.
                    names.insert(names.begin(), entry.first);
                } else {
                    names.push_back(entry.first);
                }
            }
        }
        for (const auto& name : names) {
            ReleaseLeg(name);
        }
        factories_.reset();
    });
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    condition_.notify_all();
    thread_.join();
}

// Executes the task on the serving thread and returns when it is done; an exception from the task
// is thrown here, to the caller. It must not be called from a task, since the thread would wait
// for itself, nor with mutex_ or legsMutex_ held, since the queue and the tasks need them.
void SfuLegs::Run(const std::function<void()>& task) {
    std::packaged_task<void()> packaged(task);
    auto done = packaged.get_future();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        tasks_.emplace_back([&packaged] { packaged(); });
    }
    condition_.notify_all();
    done.get();
}

// The loop of the serving thread: it runs queued tasks in order and, when an interval is set,
// writes a figures line whenever the time comes and no task is waiting.
void SfuLegs::Serve() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            const auto ready = [this] { return stopping_ || !tasks_.empty(); };
            if (figuresInterval_.count() <= 0) {
                condition_.wait(lock, ready);
            } else if (!condition_.wait_until(lock, nextFigures_, ready)) {
                const auto now = std::chrono::steady_clock::now();
                // Keeps to the planned rhythm unless it has fallen behind by more than one
                // interval. With 10 s planned and an interval of 1 s, waking at 10.02 s plans 11
                // s; waking at 13.5 s plans 13.5 s instead of making up for each line that was
                // missed.
                nextFigures_ = std::max(nextFigures_ + figuresInterval_, now);
                // Unlocked first, because the report calls the event callback and other threads
                // must be able to queue tasks meanwhile.
                lock.unlock();
                ReportFigures(now);
                continue;
            }
            // The wait ended without a task, so stopping_ is set. Tasks queued before the stop are
            // still run, and no caller of Run is left waiting.
            if (tasks_.empty()) {
                return;
            }
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        // Runs without the lock. The packaged task stores an exception for its caller, so none
        // reaches this loop.
        task();
    }
}

void SfuLegs::ReportFiguresEvery(std::chrono::milliseconds interval) {
    // A task, so that the serving loop waits anew with the interval.
    Run([this, interval] {
        const auto now = std::chrono::steady_clock::now();
        // The first line then covers the time from this call on. An interval of zero or less ends
        // the figures, because Serve goes back to its wait without a deadline.
        lastFigures_ = now;
        std::lock_guard<std::mutex> lock(mutex_);
        figuresInterval_ = interval;
        nextFigures_ = now + interval;
    });
}

// Gives the audio meter at index 0 and the video meter at index 1; ReleaseLeg relies on this
// order.
std::array<std::shared_ptr<const BitRateMeter>, 2> SfuLegs::SentMeters(const Leg& leg) const {
    if (downloadLoss_ == nullptr) {
        return {leg.sentAudio, leg.sentVideo};
    }
    // What went through the loss, by the tracks' SSRCs.
    static const auto none = std::make_shared<const BitRateMeter>();
    std::array<std::shared_ptr<const BitRateMeter>, 2> meters = {none, none};
    for (const auto& source : leg.sources) {
        if (source->hasSsrc.load()) {
            if (auto sent = downloadLoss_->GetSent(source->ssrc.load())) {
                meters[source->video ? 1 : 0] = std::move(sent);
            }
        }
    }
    return meters;
}

void SfuLegs::ReportFigures(std::chrono::steady_clock::time_point now) {
    std::vector<std::shared_ptr<Leg>> legs;
    {
        // The legs are copied as shared pointers, so the lock is not held while meters are read,
        // and a leg stays alive until its figures are done.
        std::lock_guard<std::mutex> lock(legsMutex_);
        for (const auto& entry : legs_) {
            legs.push_back(entry.second);
        }
    }
    uint64_t received = 0;
    uint64_t sent = 0;
    uint64_t packetsSent = 0;
    for (const auto& leg : legs) {
        uint64_t bytes = 0;
        if (leg->upload) {
            for (const auto& relay : leg->relays) {
                bytes += relay->received->GetBytes();
            }
        } else {
            for (const auto& meter : SentMeters(*leg)) {
                bytes += meter->GetBytes();
                packetsSent += meter->GetPackets();
            }
        }
        (leg->upload ? received : sent) += bytes - std::min(bytes, leg->reportedBytes);
        leg->reportedBytes = bytes;
    }
    // Packets dropped and offered to the download legs since the last figures.
    uint64_t dropped = 0;
    // The sum covers the present legs only and falls when one is released; the difference is then
    // 0 for this line. It is used as it stands when there is no download loss.
    uint64_t offered = packetsSent - std::min(packetsSent, figuresPacketsSent_);
    figuresPacketsSent_ = packetsSent;
    if (downloadLoss_ != nullptr) {
        const auto counts = downloadLoss_->GetCounts();
        dropped = counts.dropped - figuresLossCounts_.dropped;
        // The loss keeps running counts, so the earlier ones are taken off: dropped from 2 to 12
        // and sent from 198 to 488 give dropped 10 and offered 10 + 488 - 198 = 300.
        offered = dropped + counts.sent - figuresLossCounts_.sent;
        figuresLossCounts_ = counts;
    }
    // The floor of a millisecond avoids a division by zero when two reports fall together.
    const double seconds = std::max(1e-3, std::chrono::duration<double>(now - lastFigures_).count());
    lastFigures_ = now;
    std::ostringstream line;
    // Bytes become kilobits per second: 250000 bytes in 2 seconds are 250000 * 8 / 1000 / 2 =
    // 1000.0.
    line << std::fixed << std::setprecision(1)
         << "FIGURES received_kbps=" << static_cast<double>(received) * 8 / 1000 / seconds
         << " sent_kbps=" << static_cast<double>(sent) * 8 / 1000 / seconds << " dropped=" << dropped
         << " offered=" << offered;
    Event(line.str());
}

void SfuLegs::Event(const std::string& line) const {
    if (onEvent_) {
        onEvent_(line);
    }
}

// Makes the leg on the serving thread and returns its offer as SDP text. An empty string means
// failure; the reason goes out as a FAILED event, here for an exception and in MakeLeg for the
// rest. originStreamId matters only for a download leg.
std::string SfuLegs::CreateOffer(const std::string& streamId, bool upload, const std::string& originStreamId) {
    std::string offer;
    try {
        Run([&] { offer = MakeLeg(streamId, upload, originStreamId); });
    } catch (const std::exception& error) {
        Event("LEG " + streamId + " FAILED " + error.what());
        offer.clear();
    }
    return offer;
}

// Has to follow a successful CreateOffer for the same stream id. False covers an unknown leg, an
// unreadable answer and a description that was refused.
bool SfuLegs::ApplyAnswer(const std::string& streamId, const std::string& answer) {
    bool applied = false;
    try {
        Run([&] { applied = Answer(streamId, answer); });
    } catch (const std::exception& error) {
        Event("LEG " + streamId + " FAILED " + error.what());
        applied = false;
    }
    return applied;
}

// A stream id without a leg is ignored, so a second release does nothing.
void SfuLegs::Release(const std::string& streamId) {
    try {
        Run([&] { ReleaseLeg(streamId); });
    } catch (const std::exception& error) {
        Event("LEG " + streamId + " FAILED " + error.what());
    }
}

// Reads the counter under legsMutex_ without a task, so it does not wait behind a slow one. The
// result is 0 for an unknown leg and for an upload leg, which counts no forwarded packets.
uint64_t SfuLegs::GetForwardedPackets(const std::string& streamId) const {
    std::lock_guard<std::mutex> lock(legsMutex_);
    const auto found = legs_.find(streamId);
    return found == legs_.end() ? 0 : found->second->reporter->GetForwarded();
}

// Applies to offers made from now on, for both kinds of leg; an empty name leaves them as they are
// written.
void SfuLegs::OfferOnlyVideoCodec(const std::string& codec) {
    Run([this, &codec] { offeredVideoCodec_ = codec; });
}

// The capture is handed to a relay when that is made, for a publisher's first download leg. Relays
// that already exist keep what they were given, so this call belongs before that leg.
void SfuLegs::CaptureForwardedRtp(std::shared_ptr<RtpCapture> capture) {
    Run([this, &capture] { capture_ = std::move(capture); });
}

// Decides for download legs made later whether they get a switch; existing legs do not change.
void SfuLegs::MakeSilenceableLegs(bool silenceable) {
    Run([this, silenceable] { silenceable_ = silenceable; });
}

bool SfuLegs::TrySetForwarding(const std::string& streamId, bool forward) {
    std::shared_ptr<Leg> leg;
    {
        // Taken only for the lookup. The shared pointer keeps the leg alive afterwards, even if it
        // is released at the same time.
        std::lock_guard<std::mutex> lock(legsMutex_);
        const auto found = legs_.find(streamId);
        leg = found == legs_.end() ? nullptr : found->second;
    }
    if (leg == nullptr || leg->forwarding == nullptr) {
        return false;
    }
    // exchange returns the earlier setting, so an event is written only when the switch really
    // turns, and just one of two equal concurrent calls reports it.
    if (leg->forwarding->exchange(forward) != forward) {
        leg->reporter->Say(forward ? "FORWARDING resumed" : "FORWARDING stopped");
    }
    return true;
}

// As with the capture, this reaches only the video relays made after the call.
void SfuLegs::CorruptForwardedVideo(std::shared_ptr<VideoCorruption> corruption) {
    Run([this, &corruption] { corruption_ = std::move(corruption); });
}

std::vector<std::string> SfuLegs::DescribeFeedback() {
    std::vector<std::string> lines;
    try {
        // The legs are read one after another, and each may take up to kStepTimeout, during which
        // no other task runs. Lines gathered before an exception are still returned.
        Run([&] {
            std::vector<std::shared_ptr<Leg>> legs;
            {
                std::lock_guard<std::mutex> lock(legsMutex_);
                for (const auto& entry : legs_) {
                    if (!entry.second->upload && entry.second->connection != nullptr) {
                        legs.push_back(entry.second);
                    }
                }
            }
            for (const auto& leg : legs) {
                lines.push_back("LEG " + leg->streamId + " FEEDBACK" + FeedbackTotals(*leg->connection));
            }
        });
    } catch (const std::exception& error) {
        Event(std::string("FEEDBACK FAILED ") + error.what());
    }
    return lines;
}

// Runs on the serving thread. A download leg first gets its publisher's relays; then the
// connection is built and stored, its handlers are registered, streams are added, and the offer is
// created and set as local description. Failures are reported through the leg's reporter and
// return an empty string. Before the leg is stored nothing is left to release; after that a failed
// leg stays in legs_ until Release.
std::string SfuLegs::MakeLeg(const std::string& streamId, bool upload, const std::string& originStreamId) {
    auto leg = std::make_shared<Leg>();
    leg->streamId = streamId;
    leg->upload = upload;
    leg->reporter = std::make_shared<LegReporter>(onEvent_, streamId);
    // Set before the leg is stored: TrySetForwarding reads it on other threads.
    if (!upload && silenceable_) {
        leg->forwarding = std::make_shared<std::atomic<bool>>(true);
    }
    const auto& reporter = leg->reporter;

    std::vector<std::shared_ptr<webrtc::IStream>> origins;
    std::vector<std::shared_ptr<Relay>> relays;
    // An upload leg sends nothing, so it needs no origins.
    if (!upload) {
        std::shared_ptr<Leg> origin;
        {
            std::lock_guard<std::mutex> lock(legsMutex_);
            const auto found = legs_.find(originStreamId);
            origin = found == legs_.end() ? nullptr : found->second;
        }
        if (origin == nullptr || !origin->upload) {
            reporter->Say("FAILED no publisher leg " + originStreamId);
            return "";
        }
        // The relays are made for the first download leg that finds tracks and are then shared. As
        // long as the list is empty, each new download leg looks for tracks again, so a subscriber
        // who came too early can simply retry.
        if (origin->relays.empty()) {
            for (const auto& stream : origin->connection->GetRemoteStreams()) {
                for (const auto& track : stream->GetTracks()) {
                    const auto source = track->GetIStream();
                    const auto relay = source == nullptr
                                           ? nullptr
                                           : MakeRelay(*factories_->GetStreamManager(), source,
                                                       track->GetKind() == protocol::sdp::SdpMediaValueType::kVideo,
                                                       capture_, downloadLoss_, corruption_);
                    if (relay != nullptr) {
                        origin->relays.push_back(relay);
                    }
                }
            }
        }
        relays = origin->relays;
        // Keeps the shared relays for the figures, even when the leg sends switched copies
        // instead. Their SSRCs are what SentMeters looks up.
        leg->sources = relays;
        for (const auto& relay : relays) {
            origins.push_back(relay->origin);
        }
        if (origins.empty()) {
            reporter->Say("FAILED publisher " + originStreamId + " has no media yet");
            return "";
        }
    }

    const auto builder = factories_->GetBuilderFactory()->CreatePeerConnectionBuilder();
    builder->WithGeneratedRtcPeerConnectionId(&leg->connectionId)
        .WithITlsCertificateAndRsaKey(factories_->GetIdentity())
        .WithTimeSeriesBuilderFactory(factories_->CreateConnectionStatistics())
        .WithRtcSocketOptions(factories_->CreateSocketOptions());
    std::string error;
    if (!builder->TryBuildThreadSafeRtcPeerConnection(&leg->connection, &error) || leg->connection == nullptr) {
        reporter->Say("FAILED " + error);
        return "";
    }
    // Stored before anything can fail, so that a failed leg is released like any other.
    {
        std::lock_guard<std::mutex> lock(legsMutex_);
        legs_[streamId] = leg;
    }
    reporter->Say(std::string(upload ? "UPLOAD" : "DOWNLOAD from " + originStreamId) + " connection " +
                  std::to_string(leg->connectionId));

    // The handlers capture the reporter and not the leg: the leg owns their registrations, so a
    // shared pointer to it would form a cycle.
    leg->registrations.push_back(
        leg->connection->RegisterOnIceConnectionStateChangeHandler([reporter](const std::shared_ptr<Connection>& c) {
            const auto state = c->GetIceConnectionState();
            reporter->SayIceState(state);
            if (state == webrtc::RtcIceConnectionStateType::kConnected ||
                state == webrtc::RtcIceConnectionStateType::kCompleted) {
                reporter->SayPairsOnce(*c);
            }
            return true;
        }));
    // A pair's statistics may only exist once its first checks are answered: looked for again then.
    const std::weak_ptr<Connection> weakConnection = leg->connection;
    leg->registrations.push_back(
        leg->connection->RegisterReadyToReceiveRtpPacketsEventHandler([reporter, weakConnection] {
            reporter->Say("DTLS connected, receiving");
            if (const auto connection = weakConnection.lock()) {
                reporter->SayPairsOnce(*connection);
            }
            return true;
        }));
    leg->registrations.push_back(leg->connection->RegisterReadyToSendRtpPacketsEventHandler([reporter, weakConnection] {
        reporter->Say("DTLS connected, sending");
        if (const auto connection = weakConnection.lock()) {
            reporter->SayPairsOnce(*connection);
        }
        return true;
    }));

    if (!upload) {
        // Made once the leg is stored, so that its release closes them.
        if (leg->forwarding != nullptr) {
            for (const auto& relay : relays) {
                if (auto copy = MakeSwitchedRelay(*factories_->GetStreamManager(), *relay, leg->forwarding)) {
                    leg->switched.push_back(std::move(copy));
                }
            }
            // From here on the switched copies take the place of the shared relays, both for what
            // the connection sends and for what the counters see.
            relays = leg->switched;
            origins.clear();
            for (const auto& relay : relays) {
                origins.push_back(relay->origin);
            }
        }
        for (const auto& relay : relays) {
            // Listens on the same origin that the connection sends from, so packets held back by
            // the switch are not counted. The count is taken before the download loss.
            auto counter = relay->origin->CreateStreamSubscription(boost::none, boost::none, boost::none, boost::none);
            if (counter == nullptr) {
                continue;
            }
            leg->registrations.push_back(counter->RegisterRtpMessageHandler(
                [reporter, sent = relay->video ? leg->sentVideo
                                               : leg->sentAudio](const std::shared_ptr<pipeline::Payload>& payload) {
                    reporter->CountForwarded();
                    sent->Count(RtpPacketSize(*payload));
                    return true;
                },
                "packets forwarded to a download leg"));
            leg->counters.push_back(std::move(counter));
        }
        // Must come before CreateOffer, so that the offer describes the tracks.
        leg->connection->AddStream(origins);
    }

    Description offer;
    // Waits until the connection has described itself or failed. The null checks also catch a step
    // that succeeds without giving an SDP.
    if (!Await([&](const auto& described, const auto&,
                   const auto& failed) { leg->connection->CreateOffer(described, failed); },
               &offer, &error) ||
        offer == nullptr || offer->sdp == nullptr) {
        reporter->Say("FAILED offer: " + error);
        return "";
    }
    std::string text;
    if (!factories_->GetSdpCodecs()->GetWriter()->TryWrite(*offer->sdp, &text)) {
        reporter->Say("FAILED the offer cannot be written");
        return "";
    }
    if (!offeredVideoCodec_.empty()) {
        text = OfferedVideoCodec::Narrow(text, offeredVideoCodec_);
        // The narrowed text is read back into the description, so that the connection applies the
        // same offer that the client gets.
        if (!factories_->GetSdpCodecs()->GetReader()->TryRead(text, &offer->sdp) || offer->sdp == nullptr) {
            reporter->Say("FAILED the narrowed offer cannot be read");
            return "";
        }
    }
    if (!Await([&](const auto&, const auto& succeeded,
                   const auto& failed) { leg->connection->SetLocalDescription(offer, succeeded, failed); },
               nullptr, &error)) {
        reporter->Say("FAILED local description: " + error);
        return "";
    }
    reporter->SetCandidates(true, text);
    // Only the returned text gets CRLF line ends; the connection was given the parsed form.
    return WithCarriageReturns(text);
}

// Runs on the serving thread. The leg must have made its offer already, as the answer completes
// that exchange.
bool SfuLegs::Answer(const std::string& streamId, const std::string& answer) {
    std::shared_ptr<Leg> leg;
    {
        std::lock_guard<std::mutex> lock(legsMutex_);
        const auto found = legs_.find(streamId);
        leg = found == legs_.end() ? nullptr : found->second;
    }
    // No reporter exists for an unknown stream, so this case ends without an event.
    if (leg == nullptr) {
        return false;
    }
    auto description = std::make_shared<webrtc::RtcSessionDescription>();
    description->type = webrtc::RtcSdpType::kAnswer;
    if (!factories_->GetSdpCodecs()->GetReader()->TryRead(answer, &description->sdp) || description->sdp == nullptr) {
        leg->reporter->Say("FAILED the answer cannot be read");
        return false;
    }
    // Before it applies: ICE may connect before the call returns.
    leg->reporter->SetCandidates(false, answer);
    std::string error;
    if (!Await([&](const auto&, const auto& succeeded,
                   const auto& failed) { leg->connection->SetRemoteDescription(description, succeeded, failed); },
               nullptr, &error)) {
        leg->reporter->Say("FAILED remote description: " + error);
        return false;
    }
    leg->reporter->Say("ANSWER applied");
    return true;
}

// Takes a leg apart in an order that matters: out of the map, then handlers and counters, its own
// relays, the connection, and last the switched copies the connection was sending. A publisher's
// relays close here too, so download legs that still use them get no more media.
void SfuLegs::ReleaseLeg(const std::string& streamId) {
    std::shared_ptr<Leg> leg;
    {
        std::lock_guard<std::mutex> lock(legsMutex_);
        const auto found = legs_.find(streamId);
        if (found == legs_.end()) {
            return;
        }
        leg = found->second;
        // Erased first, so that other threads no longer find the leg while it is being closed. The
        // local pointer keeps it alive until the end.
        legs_.erase(found);
    }
    leg->registrations.clear();
    for (const auto& counter : leg->counters) {
        counter->Close();
    }
    leg->counters.clear();
    // Empty meters stand in for a kind of track that the publisher did not send.
    BitRateMeter receivedVideo;
    BitRateMeter receivedAudio;
    const BitRateMeter* received[2] = {&receivedAudio, &receivedVideo};
    for (const auto& relay : leg->relays) {
        received[relay->video ? 1 : 0] = relay->received.get();
    }
    // Describe takes video before audio, the reverse of the array's order. The text is made now
    // because the pointers lead to meters owned by the relays, which are cleared below.
    const std::string receivedRates = BitRateMeter::Describe(*received[1], *received[0]);
    for (const auto& relay : leg->relays) {
        relay->Close();
    }
    leg->relays.clear();
    if (leg->connection != nullptr) {
        if (!leg->upload) {
            // Read while the connection is still open, since the counts come from its statistics.
            leg->reporter->Say("FEEDBACK" + FeedbackTotals(*leg->connection));
        }
        leg->connection->Close();
        const auto cleanup = leg->connection->Cleanup();
        leg->connection.reset();
        // Clean-up runs on its own and is waited for, so that the connection has finished before
        // the streams it sent are closed. After a timeout the release goes on and only reports it.
        if (cleanup != nullptr && cleanup->WaitFor(kStepTimeout) != threading::FutureStatus::Ready) {
            leg->reporter->Say("FAILED the connection did not clean up in time");
        }
    }
    // Once the connection no longer sends them.
    for (const auto& relay : leg->switched) {
        relay->Close();
    }
    leg->switched.clear();
    // Bit-rates over the time the leg's packets arrived: what the publisher sent, and what a subscriber was sent
    // (without the packets the download loss dropped).
    const auto sent = SentMeters(*leg);
    leg->reporter->Say(leg->upload ? "RELEASED, received " + receivedRates
                                   : "RELEASED after " + std::to_string(leg->reporter->GetForwarded()) +
                                         " packets forwarded, sent " + BitRateMeter::Describe(*sent[1], *sent[0]));
}

}  // namespace testbackend
}  // namespace tavrin
