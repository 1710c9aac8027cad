/*
 * Builds strands for I/O loops, passing the same thread factory and logger to each; the strands
 * come out owned by a shared pointer, as Strand::Wrap requires.
 */
#include "Common/Threading/StrandFactory.h"

#include "Threading/Strand.h"

namespace tavrin {
namespace threading {

StrandFactory::StrandFactory(const std::shared_ptr<const ThreadFactory>& threadFactory,
                             const std::shared_ptr<logging::Logger>& logger)
    : threadFactory_(threadFactory), logger_(logger) {}

std::shared_ptr<Strand> StrandFactory::CreateStrand(const std::shared_ptr<environment::IoService>& ioService) const {
    return std::make_shared<Strand>(ioService, threadFactory_, logger_);
}

}  // namespace threading
}  // namespace tavrin
