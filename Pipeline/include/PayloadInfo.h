#pragma once

#include "MediaType.h"
#include "Pipeline/Audio/AudioPayloadInfo.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/Rtcp/RtcpPayloadInfo.h"
#include "Pipeline/Rtp/RtpPayloadInfo.h"
#include "Pipeline/Video/VideoPayloadInfo.h"

#include <ostream>

namespace tavrin {
namespace pipeline {

// The typed part of a payload: exactly one of five infos, selected by a MediaType tag. Plain
// values, copied with the payload.
class PayloadInfo {
public:
    // Tag "control" with an all-zero control info.
    PayloadInfo() : type_(MediaType::kControl) { storage_.control = control::ControlPayloadInfo(); }
    // Tag "undefined": no info.
    static PayloadInfo Undefined();

    explicit PayloadInfo(const audio::AudioPayloadInfo& info) : type_(MediaType::kAudio) { storage_.audio = info; }
    explicit PayloadInfo(const video::VideoPayloadInfo& info) : type_(MediaType::kVideo) { storage_.video = info; }
    explicit PayloadInfo(const control::ControlPayloadInfo& info) : type_(MediaType::kControl) {
        storage_.control = info;
    }
    // type is RTP or SRTP.
    PayloadInfo(const rtp::RtpPayloadInfo& info, MediaType type);
    // type is RTCP or SRTCP.
    PayloadInfo(const rtcp::RtcpPayloadInfo& info, MediaType type);

    MediaType GetMediaType() const { return type_; }

    // Each fails with TavrinException when the tag holds another info.
    const video::VideoPayloadInfo& GetVideoInfo() const;
    const audio::AudioPayloadInfo& GetAudioInfo() const;
    const control::ControlPayloadInfo& GetControlInfo() const;
    const rtp::RtpPayloadInfo& GetRtpInfo() const {
        if (type_ != MediaType::kRtp && type_ != MediaType::kSrtp) {
            FailWithoutRtpInfo();
        }
        return storage_.rtp;
    }
    const rtcp::RtcpPayloadInfo& GetRtcpInfo() const;

private:
    union Storage {
        Storage() : control() {}
        audio::AudioPayloadInfo audio;
        video::VideoPayloadInfo video;
        rtp::RtpPayloadInfo rtp;
        rtcp::RtcpPayloadInfo rtcp;
        control::ControlPayloadInfo control;
    };

    // Throws the TavrinException of GetRtpInfo when the tag holds another info.
    __attribute__((noinline, cold)) void FailWithoutRtpInfo() const;

    struct UndefinedTag {};
    explicit PayloadInfo(UndefinedTag) : type_(MediaType::kUndefined) {}

    MediaType type_;
    Storage storage_;
};

std::ostream& operator<<(std::ostream& stream, const PayloadInfo& info);

}  // namespace pipeline
}  // namespace tavrin
