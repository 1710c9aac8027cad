/*
 * Keeps several received streams in step by joining two flows of calls: media payloads, which pass
 * through Synchronize, and RTCP sender reports, which reach the listeners registered by Listen. A
 * report enters as a raw packet at OnSenderReportPacket and is an ISenderReportInfo by the time
 * OnSenderReportReceived gets it. The flows meet in the master SSRC and the time base. The time
 * base has a mutex and the adjustment state is held in atomics, which allows for the two flows
 * running on different threads. Objects must be owned by a shared_ptr, since shared_from_this
 * depends on it.
 */
#pragma once

#include "Media/ISynchronizationService.h"
#include "Media/MasterSenderReportUpdate.h"
#include "Media/SenderReportMonitor.h"

#include "Common/Disposable/DisposableList.h"
#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Common/Math/RolloverCounter.h"
#include "Common/Observable/ISubject.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderReportPacket.h"
#include "Webrtc/IStreamSubscription.h"
#include "Webrtc/ISwitchingStreamStrategy.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <ostream>
#include <vector>

namespace tavrin {
namespace disposable {
class DisposableFactory;
}  // namespace disposable
namespace math {
class MedianFactory;
class RollingExtremumFactory;
}  // namespace math
namespace observable {
class ObservableFactory;
}  // namespace observable
namespace pipeline {
class PayloadFactory;
}  // namespace pipeline
namespace media {
class ClockRateResolverFactory;
class SenderReportMonitorBuilderFactory;

// Puts the received streams of one media stream on one playback clock from their RTCP sender
// reports: the first stream with a report that has a payload synchronised becomes the master, and
// its next payload fixes the time base that every context anchors at. The time base then moves in
// 20 ms steps when the playback lag leaves a band around zero (10 ms at start, 50 ms once running).
class SynchronizationService final : public std::enable_shared_from_this<SynchronizationService>,
                                     public ISynchronizationService {
public:
    // One received RTCP sender report of a stream, its RTP time stamp widened to 64 bits.
    class SenderReportInfo final : public ISenderReportInfo {
    public:
        SenderReportInfo(const pipeline::PayloadIdentifier& ssrc, uint64_t rtpTimeStamp, uint64_t ntpTimeStamp)
            : ssrc_(ssrc), rtpTimeStamp_(rtpTimeStamp), ntpTimeStamp_(ntpTimeStamp) {}

        uint64_t GetRtpTimeStamp() const override { return rtpTimeStamp_; }
        uint64_t GetNtpTimeStamp() const override { return ntpTimeStamp_; }
        pipeline::PayloadIdentifier GetSsrc() const override { return ssrc_; }
        void Print(std::ostream* stream) const override {
            *stream << "SenderReportInfo[Ssrc=" << ssrc_ << ", RtpTimeStamp=" << rtpTimeStamp_
                    << ", NtpTimeStamp=" << ntpTimeStamp_ << "]";
        }

    private:
        const pipeline::PayloadIdentifier ssrc_;
        // Held in 64 bits so that differences survive a wrap of the 32-bit RTP clock: when a
        // stream goes from 4294967290 to 10, the widened value goes on to 4294967306, a step of
        // 16.
        const uint64_t rtpTimeStamp_;
        const uint64_t ntpTimeStamp_;
    };

    static constexpr int64_t kTimeBaseAdjustmentMaximumFactor = 5;
    static constexpr std::chrono::milliseconds kTimeBaseAdjustmentCheckMaximumInterval{500};

    static std::shared_ptr<ISynchronizationService> Create(
        const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
        const std::shared_ptr<const math::MedianFactory>& medianFactory,
        const std::shared_ptr<const math::RollingExtremumFactory>& rollingExtremumFactory,
        const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<const SenderReportMonitorBuilderFactory>& senderReportMonitorBuilderFactory,
        const std::shared_ptr<const ClockRateResolverFactory>& clockRateResolverFactory,
        const std::vector<std::shared_ptr<webrtc::IStreamSubscription>>& subscriptions,
        const std::vector<std::shared_ptr<webrtc::ISwitchingStreamStrategy>>& switchingStreams,
        const std::shared_ptr<logging::Logger>& logger, bool isTimeBaseAdjustmentEnabled,
        const std::chrono::milliseconds& minimumTimeBaseAdjustmentInterval, bool isSenderReportRolloverCounterEnabled);

    std::shared_ptr<pipeline::Payload> Synchronize(const std::shared_ptr<pipeline::Payload>& payload) override;
    // The reference points into a map owned by the service, so it must not be kept longer than the
    // service.
    const ContextMap& GetContextMap() const override { return *contextMap_; }
    // Empty until a time base has been set. The shared_ptr comes back by value, so a caller can go
    // on using its time base after the service has moved to a newer one.
    boost::optional<std::shared_ptr<const SynchronizationTimeBase>> GetTimeBase() const override;

    // Use Create.
    SynchronizationService(const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
                           const std::shared_ptr<logging::Logger>& logger, std::shared_ptr<const ContextMap> contextMap,
                           bool isTimeBaseAdjustmentEnabled,
                           const std::chrono::milliseconds& minimumTimeBaseAdjustmentInterval,
                           bool isSenderReportRolloverCounterEnabled,
                           std::shared_ptr<observable::ISubject<MasterSenderReportUpdate, std::exception>> subject);

private:
    // The lowest int64_t marks an absent time, which leaves 0 free as a real one. Compare with it
    // before subtracting: 0 - kUnset would be 2^63, one more than int64_t can hold.
    static constexpr int64_t kUnset = std::numeric_limits<int64_t>::min();

    static std::shared_ptr<const ContextMap> CreateMap(
        const std::vector<std::shared_ptr<webrtc::IStreamSubscription>>& subscriptions,
        const std::vector<std::shared_ptr<webrtc::ISwitchingStreamStrategy>>& switchingStreams,
        const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<const math::MedianFactory>& medianFactory,
        const std::shared_ptr<const math::RollingExtremumFactory>& rollingExtremumFactory,
        const std::shared_ptr<logging::Logger>& logger);
    void Listen(const std::shared_ptr<protocol::sdp::Sdp>& sdp,
                const std::function<std::unique_ptr<disposable::IDisposable>(
                    const webrtc::StreamListener<std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>>&)>&
                    registerHandler,
                const std::shared_ptr<SenderReportMonitor>& monitor);
    // The counter carries state from one report to the next, so sharing one between streams would
    // mix up their clocks.
    void OnSenderReportPacket(const protocol::rtcp::parsing::RtcpSenderReportPacket& packet, uint32_t ssrc,
                              math::RolloverCounter<uint32_t>* counter, SenderReportMonitor* monitor);
    void OnSenderReportReceived(const std::shared_ptr<const ISenderReportInfo>& report);
    void CheckTimeBaseAdjustment(int64_t now);
    void EnsureTimeBaseAdjustmentParametersForStreamRunningAreSet(int64_t now);
    void PrintSsrcs(std::ostream* stream) const;

    // Every context's SSRC in map order, separated by ", ".
    struct SsrcList {
        // Borrowed, so an SsrcList is meant for immediate streaming and must not outlive the
        // service. The text is built only when operator<< runs.
        const SynchronizationService* service;
    };
    friend std::ostream& operator<<(std::ostream& stream, const SsrcList& list) {
        list.service->PrintSsrcs(&stream);
        return stream;
    }

    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<logging::Logger> logger_;
    // The pointer is never reseated and gives read-only access to the map, so threads can look up
    // contexts in it without a lock.
    const std::shared_ptr<const ContextMap> contextMap_;
    const int64_t minimumTimeBaseAdjustmentInterval_;  // milliseconds
    const bool isTimeBaseAdjustmentEnabled_;
    const bool isSenderReportRolloverCounterEnabled_;
    const std::shared_ptr<observable::ISubject<MasterSenderReportUpdate, std::exception>> masterSenderReportSubject_;
    disposable::DisposableList senderReportHandlerRegistrations_;
    disposable::DisposableList masterSenderReportSubscriptions_;
    // Points to a const object: moving the time base means putting a new one in its place, so a
    // reader that copied the pointer keeps a consistent one.
    boost::optional<std::shared_ptr<const SynchronizationTimeBase>> timeBase_;
    mutable std::mutex timeBaseMutex_;
    // An SSRC has 32 bits, at most 4294967295, so the 64-bit maximum cannot match a stream and
    // means that no master has been chosen yet.
    std::atomic<uint64_t> masterSsrc_{std::numeric_limits<uint64_t>::max()};
    // Changed by the holder of the adjustment guard (the first time base aside); atomic, so that
    // the first setting on another thread is no race. kUnset stands for none.
    std::atomic<int64_t> lastTimeBaseAdjustmentTime_{kUnset};
    std::atomic<int64_t> lastTimeBaseAdjustmentCheckTime_{kUnset};
    std::atomic<int64_t> timeBaseAdjustmentInterval_{200};  // milliseconds
    std::atomic<int64_t> streamStartTime_{kUnset};
    // Microseconds, unlike the interval above: 10000 is the 10 ms band used at start. A lag of 12
    // ms, or 12000, lies outside it but inside the 50 ms band of a running stream.
    std::atomic<int64_t> leadThreshold_{10000};
    std::atomic<int64_t> lagThreshold_{10000};
    // False means free. A holder has to set it back on each path out, or later checks could not
    // get in.
    std::atomic<bool> adjustmentCheckGuard_{false};
};

}  // namespace media
}  // namespace tavrin
