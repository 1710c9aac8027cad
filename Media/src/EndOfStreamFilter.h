#pragma once

#include "Common/Logging/Logger.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/PayloadFlows.h"

#include <atomic>
#include <functional>
#include <memory>

namespace tavrin {
namespace media {

// Reports the end-of-stream control payload to a callback, once or every time, before passing it on.
class EndOfStreamFilter final : public pipeline::ISharedPayloadFilter {
public:
    using Callback = std::function<void(const pipeline::control::ControlPayloadInfo&)>;

    EndOfStreamFilter(const std::shared_ptr<logging::Logger>& logger, const Callback& onEndOfStream, bool repeat);

    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;
    void Print(std::ostream* stream) const override;

private:
    const std::shared_ptr<logging::Logger> logger_;
    const Callback onEndOfStream_;
    const bool repeat_;
    std::atomic<bool> ended_{false};
};

}  // namespace media
}  // namespace tavrin
