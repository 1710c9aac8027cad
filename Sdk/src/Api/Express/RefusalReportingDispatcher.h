#pragma once

#include "Common/Threading/IDispatcher.h"

#include <functional>
#include <memory>
#include <ostream>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace sdk {
namespace api {
namespace express {

// Hands work to a dispatcher that may refuse it (a full one-slot queue); refused work is dropped and the
// refusal callback runs in its place on the calling thread, so that a retry is never lost unreported.
class RefusalReportingDispatcher final : public threading::IDispatcher {
public:
    RefusalReportingDispatcher(std::shared_ptr<threading::IDispatcher> inner, std::function<void()> onRefused);

    void Dispatch(std::function<void()>&& work, const char* description) override;
    void Post(std::function<void()>&& work, const char* description) override;
    bool RunningInThisThread() const override;
    bool IsThreadSafe() const override;
    const void* GetDispatcherId() const override;
    const void* GetUnderlyingDispatcherId() const override;
    void Print(std::ostream* stream) const override;

private:
    void Refused(const char* description, const std::exception& e) const;

    const std::shared_ptr<threading::IDispatcher> inner_;
    const std::function<void()> onRefused_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
