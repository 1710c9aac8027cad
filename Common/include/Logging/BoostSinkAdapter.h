#pragma once

#include "Common/Logging/ILogSink.h"

#include <memory>
#include <mutex>
#include <string>

#include <boost/log/sinks/basic_sink_backend.hpp>

namespace tavrin {
namespace logging {

// The Boost.Log backend in front of a sink of the program's own: every record and its formatted
// line reach the sink as an ILogRecord, until the adapter is closed. Calls are serialised by the
// frontend.
class BoostSinkAdapter
    : public boost::log::sinks::basic_formatted_sink_backend<char, boost::log::sinks::synchronized_feeding> {
public:
    explicit BoostSinkAdapter(const std::shared_ptr<ILogSink>& sink);

    void consume(const boost::log::record_view& record, const string_type& formattedMessage);
    // From any thread, and from the sink's own Consume: waits for a record being consumed on another
    // thread; later records are dropped.
    void Close();

private:
    std::shared_ptr<ILogSink> sink_;
    // Recursive: a sink may close its own registration while it consumes.
    std::recursive_mutex mutex_;
    bool closed_ = false;
};

}  // namespace logging
}  // namespace tavrin
