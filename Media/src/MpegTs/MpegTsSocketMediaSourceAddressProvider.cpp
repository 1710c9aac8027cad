/*
 * Holds the optional socket address given at construction and hands it out, turning a missing one
 * into an exception at the time of use.
 */
#include "Media/MpegTs/MpegTsSocketMediaSourceAddressProvider.h"

#include "Common/System/TavrinException.h"

#include <utility>

namespace tavrin {
namespace media {
namespace mpegts {

MpegTsSocketMediaSourceAddressProvider::MpegTsSocketMediaSourceAddressProvider(boost::optional<std::string> address)
    : address_(std::move(address)) {}

// The reference points into this object, so it is valid only while the provider lives.
const std::string& MpegTsSocketMediaSourceAddressProvider::GetSourceAddress() const {
    if (!address_) {
        throw system::TavrinException(std::string(__PRETTY_FUNCTION__) + ", line " + std::to_string(__LINE__) +
                                          ": mpegTsSocketMediaSourceAddress is not specified",
                                      __FILE__, __LINE__);
    }
    return *address_;
}

}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
