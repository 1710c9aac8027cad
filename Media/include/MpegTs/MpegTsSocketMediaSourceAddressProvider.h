#pragma once

namespace tavrin {
namespace media {
namespace mpegts {

// Supplies the socket addresses that MPEG-TS sources are received on.
class MpegTsSocketMediaSourceAddressProvider final {};

}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
