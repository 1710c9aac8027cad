/*
 * Takes a work guard on the loop's io_context, so run() does not return when idle.
 */
#include "Environment/Work.h"

namespace tavrin {
namespace environment {

Work::Work(const std::shared_ptr<IoService>& ioService)
    : ioService_(ioService), workGuard_(boost::asio::make_work_guard(ioService_->GetIoContext())) {}

}  // namespace environment
}  // namespace tavrin
