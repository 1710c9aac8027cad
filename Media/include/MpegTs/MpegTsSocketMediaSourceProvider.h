#pragma once

#include <memory>

namespace tavrin {
namespace event {
class EventHandlerFactory;
}  // namespace event
namespace media {
namespace mpegts {

// Keeps the MPEG-TS sources received on sockets; it starts with none.
class MpegTsSocketMediaSourceProvider final {
public:
    explicit MpegTsSocketMediaSourceProvider(const std::shared_ptr<event::EventHandlerFactory>& eventHandlerFactory)
        : eventHandlerFactory_(eventHandlerFactory) {}

private:
    const std::shared_ptr<event::EventHandlerFactory> eventHandlerFactory_;
};

}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
