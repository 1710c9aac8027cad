#include "Pipeline/PayloadInfo.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace pipeline {

PayloadInfo PayloadInfo::Undefined() {
    return PayloadInfo(UndefinedTag());
}

// The tag is taken as given: the getters and the printer check it.
PayloadInfo::PayloadInfo(const rtp::RtpPayloadInfo& info, MediaType type) : type_(type) {
    storage_.rtp = info;
}

PayloadInfo::PayloadInfo(const rtcp::RtcpPayloadInfo& info, MediaType type) : type_(type) {
    storage_.rtcp = info;
}

const video::VideoPayloadInfo& PayloadInfo::GetVideoInfo() const {
    TAVRIN_CHECK(type_ == MediaType::kVideo, "Should be a video info but was a [" << type_ << "]");
    return storage_.video;
}

const audio::AudioPayloadInfo& PayloadInfo::GetAudioInfo() const {
    TAVRIN_CHECK(type_ == MediaType::kAudio, "Should be an audio info but was a [" << type_ << "]");
    return storage_.audio;
}

const control::ControlPayloadInfo& PayloadInfo::GetControlInfo() const {
    TAVRIN_CHECK(type_ == MediaType::kControl, "Should be a control info but was a [" << type_ << "]");
    return storage_.control;
}

void PayloadInfo::FailWithoutRtpInfo() const {
    TAVRIN_CHECK(type_ == MediaType::kRtp || type_ == MediaType::kSrtp,
                 "Should be an RTP or SRTP info but was a [" << type_ << "]");
}

const rtcp::RtcpPayloadInfo& PayloadInfo::GetRtcpInfo() const {
    TAVRIN_CHECK(type_ == MediaType::kRtcp || type_ == MediaType::kSrtcp,
                 "Should be an RTCP or SRTCP info but was a [" << type_ << "]");
    return storage_.rtcp;
}

std::ostream& operator<<(std::ostream& stream, const PayloadInfo& info) {
    switch (info.GetMediaType()) {
        case MediaType::kAudio:
            return stream << info.GetAudioInfo();
        case MediaType::kVideo:
            return stream << info.GetVideoInfo();
        case MediaType::kRtcp:
        case MediaType::kSrtcp:
            return stream << info.GetRtcpInfo();
        case MediaType::kRtp:
        case MediaType::kSrtp:
            return stream << info.GetRtpInfo();
        case MediaType::kControl:
            return stream << info.GetControlInfo();
        case MediaType::kUndefined:
            return stream << "[Not available]";
        default:
            break;
    }
    TAVRIN_DEBUG_ASSERT(false, "PayloadInfo has invalid type [" << info.GetMediaType() << "]");
    return stream << "invalid type [" << info.GetMediaType() << "]";
}

}  // namespace pipeline
}  // namespace tavrin
