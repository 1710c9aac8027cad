#pragma once

#include "Environment/IoService.h"

#include <utility>

#include <boost/asio/strand.hpp>

namespace tavrin {
namespace environment {

// A Boost.Asio strand on a loop, with the loop's per-handler hook applied to the work it runs.
class BoostStrand {
public:
    using StrandType = boost::asio::strand<boost::asio::io_context::executor_type>;

    explicit BoostStrand(IoService& ioService)
        : preIoServiceWorkProvider_(ioService.GetPreIoServiceWorkProvider()),
          strand_(boost::asio::make_strand(ioService.GetIoContext())) {}

    template <typename Callable>
    auto WrapWithPreIoServiceWork(Callable&& work, const char* description) const {
        return [provider = &preIoServiceWorkProvider_, description, work = std::forward<Callable>(work)]() mutable {
            const auto scope = (*provider)(description);
            work();
        };
    }

    StrandType& GetStrand() { return strand_; }
    const StrandType& GetStrand() const { return strand_; }

private:
    const IoService::PreIoServiceWorkProvider& preIoServiceWorkProvider_;
    StrandType strand_;
};

}  // namespace environment
}  // namespace tavrin
