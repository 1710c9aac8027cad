#pragma once

#include "Common/Logging/Logger.h"
#include "Common/System/BitsPerSecond.h"
#include "Common/System/IPrintable.h"
#include "Pipeline/MediaProtocol.h"
#include "Protocol/Sdp/SdpBool.h"
#include "Protocol/Sdp/SdpEncoderType.h"
#include "Protocol/Sdp/SdpStringEnum.h"
#include "Protocol/Sdp/SdpXMultiBitRateParameterType.h"
#include "Protocol/Sdp/SdpXMultiBitRateRatio.h"

#include <boost/optional.hpp>

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tavrin {
namespace protocol {
namespace sdp {

// The parameters of one x-mbr layer: the list as written (names as read, unknown and repeated names
// kept), which is what the writer writes, and the typed value of each known parameter, taken from
// its first occurrence. A value that does not convert leaves its member empty.
class SdpXMultiBitRateParameters : public system::IPrintable {
public:
    using Name = SdpStringEnum<SdpXMultiBitRateParameterType>;
    using Parameters = std::vector<std::pair<Name, std::string>>;

    // Conversion failures are logged at Info, at most once per 5 seconds.
    SdpXMultiBitRateParameters(Parameters parameters, const std::shared_ptr<logging::Logger>& logger);

    const Parameters& GetParameters() const { return parameters_; }

    const boost::optional<uint64_t>& GetIndex() const { return index_; }
    const boost::optional<system::BitsPerSecond>& GetBitrate() const { return bitrate_; }
    const boost::optional<SdpStringEnum<pipeline::MediaProtocol, pipeline::MediaProtocol::kUndefined>>&
    GetMediaProtocol() const {
        return mediaProtocol_;
    }
    const boost::optional<std::chrono::milliseconds>& GetKeyFramePeriod() const { return keyFramePeriod_; }
    const boost::optional<SdpStringEnum<SdpEncoderType>>& GetPreferredVideoEncoder() const {
        return preferredVideoEncoder_;
    }
    const boost::optional<uint64_t>& GetResolution() const { return resolution_; }
    const boost::optional<uint64_t>& GetFramesPerSecond() const { return framesPerSecond_; }
    const boost::optional<SdpXMultiBitRateRatio>& GetResample() const { return resample_; }
    const boost::optional<SdpBool>& GetVariableBitrate() const { return variableBitrate_; }
    const boost::optional<system::BitsPerSecond>& GetMinBitrate() const { return minBitrate_; }
    const boost::optional<std::chrono::milliseconds>& GetPlayoutBuffer() const { return playoutBuffer_; }

    // "SdpXMultiBitRateParameters[bitrate=100000, index=0]"
    void Print(std::ostream* stream) const override;

private:
    boost::optional<uint64_t> index_;
    boost::optional<system::BitsPerSecond> bitrate_;
    boost::optional<SdpStringEnum<pipeline::MediaProtocol, pipeline::MediaProtocol::kUndefined>> mediaProtocol_;
    boost::optional<std::chrono::milliseconds> keyFramePeriod_;
    boost::optional<SdpStringEnum<SdpEncoderType>> preferredVideoEncoder_;
    boost::optional<uint64_t> resolution_;
    boost::optional<uint64_t> framesPerSecond_;
    boost::optional<SdpXMultiBitRateRatio> resample_;
    boost::optional<SdpBool> variableBitrate_;
    boost::optional<system::BitsPerSecond> minBitrate_;
    boost::optional<std::chrono::milliseconds> playoutBuffer_;
    Parameters parameters_;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
