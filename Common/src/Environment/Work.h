#pragma once

#include "Environment/IoService.h"

#include <memory>

#include <boost/asio/executor_work_guard.hpp>

namespace tavrin {
namespace environment {

// Keeps a loop running while nothing is queued; shares ownership of the loop.
class Work {
public:
    explicit Work(const std::shared_ptr<IoService>& ioService);
    Work(const Work&) = delete;
    Work& operator=(const Work&) = delete;

private:
    // Declared first so that it is released last, after the unit of work.
    std::shared_ptr<IoService> ioService_;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> workGuard_;
};

}  // namespace environment
}  // namespace tavrin
