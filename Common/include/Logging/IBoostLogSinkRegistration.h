#pragma once

namespace tavrin {
namespace logging {

// A sink added to the logging core; destroying the registration removes the sink, stopping its
// feeding thread and writing what it still queues.
class IBoostLogSinkRegistration {
public:
    virtual ~IBoostLogSinkRegistration() = default;

    // Takes the sink out of the core at once; the registration keeps its frontend and backend.
    virtual void RemoveFromCore() = 0;
};

}  // namespace logging
}  // namespace tavrin
