#include "CommonTest/CapturingLogSink.h"

#include "Common/Logging/LogLevel.h"

#include <boost/log/attributes/value_extraction.hpp>
#include <boost/log/expressions/message.hpp>

namespace tavrin {
namespace test {

class CapturingLogSink::Backend
    : public boost::log::sinks::basic_sink_backend<boost::log::sinks::synchronized_feeding> {
public:
    void consume(const boost::log::record_view& record) {
        Line line;
        line.channel = boost::log::extract_or_default<std::string>(record["Channel"], std::string());
        line.level = static_cast<int>(
            boost::log::extract_or_default<logging::LogLevel>(record["Severity"], logging::LogLevel::All));
        line.message = boost::log::extract_or_default<std::string>(record["Message"], std::string());
        std::lock_guard<std::mutex> lock(mutex);
        lines.push_back(std::move(line));
    }

    mutable std::mutex mutex;
    std::vector<Line> lines;
};

CapturingLogSink::CapturingLogSink()
    : backend_(boost::make_shared<Backend>()),
      frontend_(boost::make_shared<boost::log::sinks::synchronous_sink<Backend>>(backend_)) {
    boost::log::core::get()->add_sink(frontend_);
    wasEnabled_ = boost::log::core::get()->set_logging_enabled(true);
}

CapturingLogSink::~CapturingLogSink() {
    boost::log::core::get()->remove_sink(frontend_);
    // A thread may still be leaving the frontend's lock inside Boost.Log, whose reference counting
    // ThreadSanitizer cannot see: keep retired frontends for the process's lifetime.
    static std::mutex retiredMutex;
    static auto* retired = new std::vector<boost::shared_ptr<boost::log::sinks::synchronous_sink<Backend>>>();
    {
        std::lock_guard<std::mutex> lock(retiredMutex);
        retired->push_back(std::move(frontend_));
    }
    // Left enabled with no sink, Boost.Log would print later records on its default console sink.
    boost::log::core::get()->set_logging_enabled(wasEnabled_);
}

std::vector<CapturingLogSink::Line> CapturingLogSink::Lines() const {
    std::lock_guard<std::mutex> lock(backend_->mutex);
    return backend_->lines;
}

bool CapturingLogSink::Contains(const std::string& text) const {
    for (const auto& line : Lines()) {
        if (line.message.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace test
}  // namespace tavrin
