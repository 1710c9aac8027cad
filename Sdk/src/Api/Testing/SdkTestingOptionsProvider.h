#pragma once

#include "Common/Network/InstrumentedSocketOptions.h"

#include <boost/optional.hpp>

#include <string>

namespace tavrin {
namespace sdk {
namespace api {
namespace testing {

// The testing switches read from TAVRIN_ environment variables at each call; nothing is cached. A
// variable that is unset or empty is absent; of a pair or triple, all must be present. A value that does
// not convert, or is out of range (a rate outside [0, 1] or NaN, a negative bit rate, delay or count),
// throws TavrinException naming the variable.
class SdkTestingOptionsProvider {
public:
    struct MediaOptions {
        boost::optional<bool> useSyntheticMediaSources;
        boost::optional<std::string> audioDeviceId;
        boost::optional<std::string> videoDeviceId;
    };

    struct SdpCreationOptions {
        boost::optional<bool> forceTurn;
    };

    static constexpr const char* kSyntheticMediaSourceVariable = "TAVRIN_SYNTHETIC_MEDIA_SOURCE";
    static constexpr const char* kAudioDeviceVariable = "TAVRIN_AUDIO_DEVICE";
    static constexpr const char* kVideoDeviceVariable = "TAVRIN_VIDEO_DEVICE";
    static constexpr const char* kForceTurnVariable = "TAVRIN_FORCE_TURN";

    // The network impairments of the SDK's sockets.
    network::InstrumentedSocketOptions GetInstrumentedSocketOptions() const;
    MediaOptions GetMediaOptions() const;
    SdpCreationOptions GetSdpCreationOptions() const;
};

}  // namespace testing
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
