#pragma once

#include "Media/Video/EncoderType.h"
#include "Media/Video/FrameRateResampleMode.h"

#include "Common/System/BitsPerSecond.h"
#include "Pipeline/Video/Dimensions.h"

#include <boost/optional.hpp>

#include <cstdint>
#include <utility>

namespace tavrin {
namespace media {
namespace video {

// Frame-rate conversion of an encoding chain: up to a desired rate, or down by an input/output ratio.
struct FrameRateResampling {
    boost::optional<uint64_t> desiredFrameRate;
    boost::optional<std::pair<uint64_t, uint64_t>> desiredIoFrameRatesRatio;
    FrameRateResampleMode upsamplingMode = FrameRateResampleMode::none;
    FrameRateResampleMode downsamplingMode = FrameRateResampleMode::none;
};

// What an encoding chain is built with.
struct EncoderOptions {
    system::BitsPerSecond bitRate{0};
    // Target picture height; absent or 0: no scaling.
    boost::optional<uint64_t> resolution;
    boost::optional<uint64_t> detailReductionResolution;
    boost::optional<FrameRateResampling> frameRateResampling;
    boost::optional<pipeline::video::Dimensions> aspectRatio;
    EncoderType encoderType = EncoderType::none;
    bool optimizeForSpeed = false;
    bool multiThreaded = false;
    bool generateRtpTimeStamps = false;
    bool enableTranscoderDiagnostics = false;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
