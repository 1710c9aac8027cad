/*
 * Passes records to the wrapped sink one at a time until the adapter is closed, then drops them.
 */
#include "Common/Logging/BoostSinkAdapter.h"

#include "Logging/BoostLogRecordView.h"

namespace tavrin {
namespace logging {

BoostSinkAdapter::BoostSinkAdapter(const std::shared_ptr<ILogSink>& sink) : sink_(sink) {}

void BoostSinkAdapter::consume(const boost::log::record_view& record, const string_type& formattedMessage) {
    // Recursive, so a sink may log or call Close from within Consume on the same thread.
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (closed_) {
        return;
    }
    const BoostLogRecordView view(record, formattedMessage);
    sink_->Consume(view);
}

// Waits for a Consume running on another thread; once this returns, the sink gets no more records.
void BoostSinkAdapter::Close() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    closed_ = true;
}

}  // namespace logging
}  // namespace tavrin
