#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace tavrin {
namespace event {
class EventHandlerFactory;
}  // namespace event
namespace media {
class MediaSourceRenderDeviceAdapter;
namespace mpegts {

// Keeps, per socket address, the video and the audio source that the MPEG-TS received there renders
// into; it starts with none and never lets one go. Each map has a spin lock of its own, held by the
// caller around GetOrCreateMediaSource.
class MpegTsSocketMediaSourceProvider final {
public:
    using SourceMap = std::unordered_map<std::string, std::shared_ptr<MediaSourceRenderDeviceAdapter>>;

    // Holds a map's lock for its lifetime.
    class Lock final {
    public:
        explicit Lock(std::atomic<uint8_t>* flag);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        std::atomic<uint8_t>* const flag_;
    };

    explicit MpegTsSocketMediaSourceProvider(const std::shared_ptr<event::EventHandlerFactory>& eventHandlerFactory)
        : eventHandlerFactory_(eventHandlerFactory) {}

    // The source of the address in the map, made on first use.
    std::shared_ptr<MediaSourceRenderDeviceAdapter> GetOrCreateMediaSource(SourceMap* map, const std::string& address);

    SourceMap* GetVideoSources() { return &videoSources_; }
    SourceMap* GetAudioSources() { return &audioSources_; }
    std::atomic<uint8_t>* GetVideoFlag() { return &videoFlag_; }
    std::atomic<uint8_t>* GetAudioFlag() { return &audioFlag_; }

private:
    const std::shared_ptr<event::EventHandlerFactory> eventHandlerFactory_;
    std::atomic<uint8_t> videoFlag_{0};
    std::atomic<uint8_t> audioFlag_{0};
    SourceMap videoSources_;
    SourceMap audioSources_;
};

}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
