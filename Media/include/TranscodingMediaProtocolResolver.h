#pragma once

namespace tavrin {
namespace media {

// Decides from the negotiated media sections whether, and between which media protocols, a sent stream
// must be transcoded. Holds no state, so one instance serves every connection.
class TranscodingMediaProtocolResolver final {};

}  // namespace media
}  // namespace tavrin
