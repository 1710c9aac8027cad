/*
 * Creates Work objects for a given I/O service and keeps no state between calls.
 */
#pragma once

#include <memory>

namespace tavrin {
namespace environment {

class IoService;
class Work;

class WorkFactory {
public:
    std::shared_ptr<Work> CreateWork(const std::shared_ptr<IoService>& ioService) const;
};

}  // namespace environment
}  // namespace tavrin
