#pragma once

#include <boost/optional.hpp>

#include <cstdint>
#include <memory>
#include <ostream>

namespace tavrin {
namespace webrtc {

// What a peer connection asks of an offer: how many sections of each kind it wants to receive,
// and whether its media is encrypted (unset means encrypted).
struct RtcOfferOptions {
    boost::optional<int32_t> offerToReceiveVideo;
    boost::optional<int32_t> offerToReceiveAudio;
    boost::optional<int32_t> offerToReceiveApplication;
    boost::optional<bool> isEncrypted;
};

namespace internal {

template <typename T>
void PrintOptional(std::ostream& stream, const boost::optional<T>& value) {
    if (value) {
        stream << static_cast<int64_t>(*value);
    } else {
        stream << "N/A";
    }
}

}  // namespace internal

inline std::ostream& operator<<(std::ostream& stream, const RtcOfferOptions& options) {
    stream << "RtcOfferOptions[offerToReceiveVideo=";
    internal::PrintOptional(stream, options.offerToReceiveVideo);
    stream << ", offerToReceiveAudio=";
    internal::PrintOptional(stream, options.offerToReceiveAudio);
    stream << ", offerToReceiveApplication=";
    internal::PrintOptional(stream, options.offerToReceiveApplication);
    stream << ", isEncrypted=";
    internal::PrintOptional(stream, options.isEncrypted);
    return stream << "]";
}

inline std::ostream& operator<<(std::ostream& stream, const std::shared_ptr<RtcOfferOptions>& options) {
    if (!options) {
        return stream << "NULL";
    }
    return stream << *options;
}

}  // namespace webrtc
}  // namespace tavrin
