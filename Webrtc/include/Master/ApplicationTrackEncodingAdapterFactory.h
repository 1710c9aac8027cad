#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Webrtc/StreamAdapterFactory.h"

#include <memory>

namespace tavrin {
namespace webrtc {
namespace master {

// What every application-track encoding adapter is built with; no operations of its own.
struct ApplicationTrackEncodingAdapterFactory {
    std::shared_ptr<const StreamAdapterFactory> streamAdapterFactory;
    // The steady clock that stamps every message.
    std::shared_ptr<const environment::ITimeProvider> timeProvider;
};

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
