#include "Common/Logging/BoostSinkAdapter.h"

#include "Logging/BoostLogRecordView.h"

namespace tavrin {
namespace logging {

BoostSinkAdapter::BoostSinkAdapter(const std::shared_ptr<ILogSink>& sink) : sink_(sink) {}

void BoostSinkAdapter::consume(const boost::log::record_view& record, const string_type& formattedMessage) {
    const BoostLogRecordView view(record, formattedMessage);
    sink_->Consume(view);
}

}  // namespace logging
}  // namespace tavrin
