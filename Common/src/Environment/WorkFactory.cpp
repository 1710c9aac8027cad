/*
 * Each call adds a separate guard; the loop can run dry once all are released.
 */
#include "Common/Environment/WorkFactory.h"

#include "Environment/Work.h"

namespace tavrin {
namespace environment {

std::shared_ptr<Work> WorkFactory::CreateWork(const std::shared_ptr<IoService>& ioService) const {
    return std::make_shared<Work>(ioService);
}

}  // namespace environment
}  // namespace tavrin
