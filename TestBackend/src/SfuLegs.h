#pragma once

#include "IStreamLegs.h"

#include "DownloadLoss.h"
#include "VideoCorruption.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace testbackend {

class BitRateMeter;
class LegFactories;
class RtpCapture;

// One publisher to many subscribers: each stream's leg is a peer connection of our own stack. A
// publisher's leg receives its client's media and publishes it on the stream bus; a subscriber's leg
// subscribes to its origin's streams there and sends them to its client, whose key-frame requests
// travel back the same way. Every leg ends its RTCP itself. Legs are made and released on one thread
// of their own. Reports a line per leg event: ICE state, DTLS readiness, packets forwarded, and at its
// release the bit-rates it received from its publisher or sent to its subscriber.
class SfuLegs final : public IStreamLegs {
public:
    // Throws when the factories cannot be built. With `downloadLoss`, what the download legs send passes
    // through it.
    explicit SfuLegs(std::function<void(const std::string&)> onEvent,
                     std::shared_ptr<DownloadLoss> downloadLoss = nullptr);
    // Over factories shared with others (one set lives per process at a time).
    SfuLegs(std::shared_ptr<LegFactories> factories, std::function<void(const std::string&)> onEvent);
    // Releases every leg that is left.
    ~SfuLegs() override;
    SfuLegs(const SfuLegs&) = delete;
    SfuLegs& operator=(const SfuLegs&) = delete;

    // Empty when the leg cannot be made, e.g. a subscriber's origin has no leg or no media yet.
    std::string CreateOffer(const std::string& streamId, bool upload, const std::string& originStreamId) override;
    bool ApplyAnswer(const std::string& streamId, const std::string& answer) override;
    void Release(const std::string& streamId) override;

    // Packets sent to the client of the stream's leg so far (0 without a leg).
    uint64_t GetForwardedPackets(const std::string& streamId) const;
    // For each download leg, "LEG <stream id> FEEDBACK" and its client's RTCP feedback so far:
    // " NackCount=<n> RetransmissionRequestCount=<n> PictureLossIndication=<n> NackCountForExpiredPacket=<n>"
    // (the last counts requests for packets the leg no longer holds), each summed over the leg's streams.
    std::vector<std::string> DescribeFeedback();

    // The offers made from now on list no video codec but this one ("H264", "VP8"); empty: every codec.
    void OfferOnlyVideoCodec(const std::string& codec);
    // The RTP that publishers send, as their download legs forward it from now on, goes to this capture.
    void CaptureForwardedRtp(std::shared_ptr<RtpCapture> capture);
    // The video that publishers send passes through this corruption as relays made from now on forward it.
    void CorruptForwardedVideo(std::shared_ptr<VideoCorruption> corruption);
    // Download legs made from now on can be silenced one by one: each sends its client a copy of its own of
    // the publisher's tracks, fed from the shared relay while its switch is on. Legs made before stay on the
    // shared relay and cannot be silenced.
    void MakeSilenceableLegs(bool silenceable);
    // Stops (false) or resumes (true) sending the publisher's RTP to the client of this download leg; the
    // publication's other legs, and the leg's RTCP and ICE, go on. False when the stream has no silenceable
    // download leg.
    bool TrySetForwarding(const std::string& streamId, bool forward);
    // From now on, a line per interval (none when zero) with the figures of that interval over every leg:
    // "FIGURES received_kbps=<what publishers sent> sent_kbps=<what subscribers were sent> dropped=<n>
    // offered=<n>", the last two the RTP packets the download loss dropped and all those the download legs
    // had to send.
    void ReportFiguresEvery(std::chrono::milliseconds interval);

private:
    struct Leg;

    SfuLegs(std::shared_ptr<LegFactories> factories, std::function<void(const std::string&)> onEvent,
            std::shared_ptr<DownloadLoss> downloadLoss);

    // Runs the task on the legs' thread and waits for it.
    void Run(const std::function<void()>& task);
    void Serve();
    void Event(const std::string& line) const;
    std::string MakeLeg(const std::string& streamId, bool upload, const std::string& originStreamId);
    bool Answer(const std::string& streamId, const std::string& answer);
    void ReleaseLeg(const std::string& streamId);
    // What a download leg sent, audio then video: with a download loss, only what passed it.
    std::array<std::shared_ptr<const BitRateMeter>, 2> SentMeters(const Leg& leg) const;
    // On the legs' thread: the figures from the last report to `now`.
    void ReportFigures(std::chrono::steady_clock::time_point now);

    const std::function<void(const std::string&)> onEvent_;
    std::shared_ptr<LegFactories> factories_;
    // Told by the audio relays which packets carry in-band FEC; none without loss.
    const std::shared_ptr<DownloadLoss> downloadLoss_;
    // Used on the legs' thread only.
    std::string offeredVideoCodec_;
    std::shared_ptr<RtpCapture> capture_;
    std::shared_ptr<VideoCorruption> corruption_;
    bool silenceable_ = false;

    // The legs: touched on the legs' thread only, but read by GetForwardedPackets and TrySetForwarding.
    mutable std::mutex legsMutex_;
    std::map<std::string, std::shared_ptr<Leg>> legs_;

    std::mutex mutex_;
    std::condition_variable condition_;
    std::deque<std::function<void()>> tasks_;
    bool stopping_ = false;
    std::chrono::milliseconds figuresInterval_{0};
    std::chrono::steady_clock::time_point nextFigures_{};
    // Used on the legs' thread only: what the last figures counted.
    std::chrono::steady_clock::time_point lastFigures_{};
    uint64_t figuresPacketsSent_ = 0;
    DownloadLoss::Counts figuresLossCounts_;
    std::thread thread_;
};

}  // namespace testbackend
}  // namespace tavrin
