#pragma once

#include <functional>
#include <string>

namespace tavrin {
namespace webrtc {

// A recording of one peer connection's media. Close reports through three callbacks: exactly one
// of success and failure, then completion, always last, on whatever thread the pipeline uses.
class IArchivePipeline {
public:
    virtual ~IArchivePipeline() = default;

    virtual void Close(const std::function<void()>& success, const std::function<void(const std::string&)>& failure,
                       const std::function<void()>& completion) = 0;
};

}  // namespace webrtc
}  // namespace tavrin
