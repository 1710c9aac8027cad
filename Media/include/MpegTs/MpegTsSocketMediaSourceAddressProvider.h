#pragma once

#include <boost/optional.hpp>

#include <string>

namespace tavrin {
namespace media {
namespace mpegts {

// Supplies the socket address that MPEG-TS sources are received on, as the options gave it.
class MpegTsSocketMediaSourceAddressProvider final {
public:
    explicit MpegTsSocketMediaSourceAddressProvider(boost::optional<std::string> address = boost::none);

    // Throws TavrinException "... mpegTsSocketMediaSourceAddress is not specified" when no address was given;
    // nothing is logged.
    const std::string& GetSourceAddress() const;

private:
    const boost::optional<std::string> address_;
};

}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
