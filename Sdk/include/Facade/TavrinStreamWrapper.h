#pragma once

#include "Sdk/Facade/TavrinStreamType.h"
#include "Sdk/Facade/TavrinString.h"
#include "Sdk/Room/Stream.h"

#include <memory>
#include <string>

namespace tavrin {
namespace facade {

class TavrinObservableTrackStateWrapper;

// One stream that a room member publishes.
class TavrinStreamWrapper {
public:
    // Throws TavrinException for an empty pointer.
    explicit TavrinStreamWrapper(const std::shared_ptr<room::Stream>& stream);

    TavrinString getStreamUri() const;
    TavrinStreamType getStreamType() const;
    std::shared_ptr<TavrinObservableTrackStateWrapper> getObservableAudioState() const;
    std::shared_ptr<TavrinObservableTrackStateWrapper> getObservableVideoState() const;

    std::shared_ptr<room::Stream> wrappedStream() const { return wrappedStream_; }

private:
    const std::shared_ptr<room::Stream> wrappedStream_;
};

}  // namespace facade
}  // namespace tavrin
