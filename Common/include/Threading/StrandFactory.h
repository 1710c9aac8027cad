/*
 * Holds a thread factory and a logger for making strands, while the I/O service comes with each
 * call, so one factory can serve several services.
 */
#pragma once

#include <memory>

namespace tavrin {
namespace environment {
class IoService;
}
namespace logging {
class Logger;
}

namespace threading {

class Strand;
class ThreadFactory;

class StrandFactory {
public:
    StrandFactory(const std::shared_ptr<const ThreadFactory>& threadFactory,
                  const std::shared_ptr<logging::Logger>& logger);

    // Every call makes a distinct strand.
    std::shared_ptr<Strand> CreateStrand(const std::shared_ptr<environment::IoService>& ioService) const;

private:
    std::shared_ptr<const ThreadFactory> threadFactory_;
    std::shared_ptr<logging::Logger> logger_;
};

}  // namespace threading
}  // namespace tavrin
