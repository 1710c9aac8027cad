#pragma once

#include "Media/Stream/Transcoder/Identifier.h"
#include "Media/Stream/Transcoder/Options.h"

#include <boost/optional.hpp>

#include <memory>

namespace tavrin {
namespace webrtc {
class IStreamOrigin;
}  // namespace webrtc
namespace media {
namespace stream {
namespace transcoder {

// Keeps the transcoders by identifier.
class IManager {
public:
    // An initialised transcoder; never changed once made.
    struct Data {
        std::shared_ptr<webrtc::IStreamOrigin> inputOrigin;
        std::shared_ptr<webrtc::IStreamOrigin> outputOrigin;
        std::shared_ptr<Options> options;
    };

    virtual ~IManager() = default;

    // Reserves the identifier of a transcoder that is yet to be initialised.
    virtual Identifier CreateTranscoder() = 0;
    // False for an unknown identifier.
    virtual bool TryDeleteTranscoder(const Identifier& identifier) = 0;
    // Converts the origin and registers the output. False for an unknown or initialised identifier,
    // and when the conversion fails (with a warning); the identifier can then be initialised again.
    virtual bool TryInitializeTranscoder(const Identifier& identifier,
                                         const std::shared_ptr<webrtc::IStreamOrigin>& origin,
                                         const std::shared_ptr<Options>& options) = 0;
    // False for an unknown identifier; otherwise the record, empty until the transcoder is initialised.
    virtual bool TryGetTranscoder(const Identifier& identifier,
                                  boost::optional<std::shared_ptr<IManager::Data>>* data) = 0;
};

}  // namespace transcoder
}  // namespace stream
}  // namespace media
}  // namespace tavrin
