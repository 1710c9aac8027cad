#pragma once

#include "Common/Memory/Buffer2.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/IBuffer.h"
#include "Pipeline/Payload.h"

#include <cstddef>
#include <memory>

namespace tavrin {
namespace webrtc {
namespace master {

// The bytes of an application-track message: an RTP fixed header of the track (version 2, no
// padding, extension or CSRCs) followed by the whole carried packet.
class ApplicationTrackMessage {
public:
    static constexpr size_t kHeaderSize = 12;

    // The message of a payload that the encoding adapter published: the header as its own fragment
    // in front of the carried bytes, which are shared, not copied (unless they already fill every
    // fragment slot).
    static memory::Buffer2 Write(const pipeline::Payload& message,
                                 const std::shared_ptr<const memory::BufferFactory>& factory);

    // The carried packet of a received message (a slice sharing its bytes). False when the outer
    // RTP header does not parse: too short, not version 2, or a CSRC list, extension or padding
    // that the size cannot hold.
    static bool TryReadCarriedPacket(const std::shared_ptr<const memory::IBuffer>& message,
                                     std::shared_ptr<const memory::IBuffer>* carried);
};

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
