#pragma once

#include "Media/Stream/Switching/SwitchingStreamData.h"
#include "Media/Stream/Switching/SwitchingStreamIdentifier.h"
#include "Webrtc/IStreamOrigin.h"

#include <memory>

namespace tavrin {
namespace media {
namespace stream {
namespace switching {

// Keeps the switching streams that callers set up, by identifier.
class ISwitchingStreamOriginManager {
public:
    virtual ~ISwitchingStreamOriginManager() = default;

    // The identifier of a new switching stream, whose input data are yet to be set.
    virtual SwitchingStreamIdentifier Create() = 0;
    // Forgets the stream; its output lives on for whoever still holds it.
    virtual void Delete(const SwitchingStreamIdentifier& identifier) = 0;
    // Converts the data into the stream's output, registers the output with the stream manager and
    // keeps both. The data are taken over only on success.
    virtual void SetInputData(const SwitchingStreamIdentifier& identifier, SwitchingStreamData&& data) = 0;
    virtual const SwitchingStreamData& GetInputData(const SwitchingStreamIdentifier& identifier) const = 0;
    virtual const std::shared_ptr<webrtc::IStreamOrigin>& GetOutput(
        const SwitchingStreamIdentifier& identifier) const = 0;
};

}  // namespace switching
}  // namespace stream
}  // namespace media
}  // namespace tavrin
