/*
 * Collects what a media stream publishes so that a test can look at it afterwards. The RTP
 * recorder keeps the payload pointers themselves, the RTCP recorder only the sender SSRC of a
 * sender report, both in order of arrival; the other publish calls leave no trace. Nothing here
 * locks, so publishing and inspecting need to happen on one thread or be ordered by the test.
 */
#pragma once

#include "Protocol/Rtcp/IRtcpSourceOrigin.h"
#include "Protocol/Rtp/IRtpMessageSourceWithFeedback.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tavrin {
namespace protocol {
namespace test {

// A received stream's RTP and RTCP ends, as the media-stream builder registers them for one stream.
class RecordingRtpOrigin final : public rtp::IRtpMessageSourceWithFeedback {
public:
    explicit RecordingRtpOrigin(uint32_t identifier) : identifier_(identifier) {}
    void Print(std::ostream* stream) const override { *stream << "RecordingRtpOrigin"; }
    // Sharing ownership keeps a payload readable after its publisher has let go of it.
    void PublishRtpMessage(const std::shared_ptr<pipeline::Payload>& payload) override { payloads.push_back(payload); }
    void PublishNack(const rtp::Nack&) override {}
    void PublishNewFrame(const rtp::NewFrame&) override {}
    rtp::StreamIdentifier GetIdentifier() const override { return rtp::StreamIdentifier(identifier_); }
    std::vector<std::shared_ptr<pipeline::Payload>> payloads;

private:
    const uint32_t identifier_;
};

class RecordingRtcpOrigin final : public rtcp::IRtcpSourceOrigin {
public:
    explicit RecordingRtcpOrigin(uint32_t identifier) : identifier_(identifier) {}
    void PublishSenderReport(const std::shared_ptr<rtcp::parsing::RtcpSenderReportPacket>& report) override {
        // The report is dereferenced at once, so it must not be null; the packet itself is not
        // kept.
        senderReports.push_back(report->GetSenderSsrc().ssrcIdentifier);
    }
    void PublishBye(const std::shared_ptr<rtcp::parsing::RtcpGoodbyePacket>&) override {}
    void PublishTavrinTemporaryMaximumMediaStreamBitRateNotification(
        const rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification&) override {}
    rtp::StreamIdentifier GetIdentifier() const override { return rtp::StreamIdentifier(identifier_); }
    void AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) override {
        // Whatever is handed over lives as long as the recorder, unless a test empties the public
        // vector.
        disposables.push_back(std::move(disposable));
    }
    std::vector<uint32_t> senderReports;
    std::vector<std::unique_ptr<disposable::IDisposable>> disposables;

private:
    const uint32_t identifier_;
};

}  // namespace test
}  // namespace protocol
}  // namespace tavrin
