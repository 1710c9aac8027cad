#pragma once

#include "Sdk/Kovra/FrameNotification.h"
#include "Sdk/Media/INativeFrameNotification.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

// The application's view of a render pipeline's frame notification; made on the stack for one
// frame-ready callback and valid only during it.
class FrameNotification : public tavrin::kovra::FrameNotification {
public:
    explicit FrameNotification(const media::INativeFrameNotification& notification) : notification_(notification) {}

    void Read(const std::function<void(media::NativeFrame*)>& callback) const override;
    void Read(tavrin::kovra::MediaFormat format,
              const std::function<void(media::NativeFrame*)>& callback) const override;
    void Write(media::NativeFrame* const& frame) const override;
    void Drop() const override;

private:
    void Read(const boost::optional<pipeline::MediaProtocol>& desiredFormat,
              const std::function<void(media::NativeFrame*)>& callback) const;

    const media::INativeFrameNotification& notification_;
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
