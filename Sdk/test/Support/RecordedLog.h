/*
 * Records what is logged on one channel so that tests can check level, scope and text. The
 * constructor adds a sink to the process-wide Boost.Log core and the destructor takes it out
 * again, restoring the core's earlier state. In between, the core feeds records to the backend,
 * which keeps those of its channel under a mutex, and the readers copy them out under the same
 * mutex. Recorders that overlap should end in reverse order, since the first may own the scope
 * attribute the others read.
 */
#pragma once

#include <boost/log/attributes/attribute_value_set.hpp>
#include <boost/log/attributes/named_scope.hpp>
#include <boost/log/attributes/value_extraction.hpp>
#include <boost/log/core/core.hpp>
#include <boost/log/sinks/basic_sink_backend.hpp>
#include <boost/log/sinks/sync_frontend.hpp>
#include <boost/make_shared.hpp>

#include "Common/Logging/LogLevel.h"

#include <mutex>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace test {

// Captures, while it lives, the records of one channel with the innermost named scope each was written in.
class RecordedLog {
public:
    struct Record {
        logging::LogLevel level;
        std::string scope;
        std::string message;
    };

    explicit RecordedLog(std::string channel)
        : backend_(boost::make_shared<Backend>(std::move(channel))),
          frontend_(boost::make_shared<boost::log::sinks::synchronous_sink<Backend>>(backend_)) {
        const auto core = boost::log::core::get();
        // The logging system attaches the thread's scopes to every record; a test process may not have one.
        const auto inserted = core->add_global_attribute("Scope", boost::log::attributes::named_scope());
        // The insertion fails if the name is taken; that attribute then belongs to someone else
        // and must stay when the recorder goes.
        if (inserted.second) {
            addedScope_ = inserted.first;
            ownsScope_ = true;
        }
        core->add_sink(frontend_);
        // Returns the previous setting, which the destructor puts back.
        wasEnabled_ = core->set_logging_enabled(true);
    }

    ~RecordedLog() {
        const auto core = boost::log::core::get();
        // The sink goes first, so that no new record is fed to it once the scope attribute has
        // been removed.
        core->remove_sink(frontend_);
        if (ownsScope_) {
            core->remove_global_attribute(addedScope_);
        }
        core->set_logging_enabled(wasEnabled_);
    }

    // A copy would remove the sink and restore the core a second time.
    RecordedLog(const RecordedLog&) = delete;
    RecordedLog& operator=(const RecordedLog&) = delete;

    // Returns a copy, so the caller can go through it while other threads keep logging.
    std::vector<Record> Records() const {
        std::lock_guard<std::mutex> lock(backend_->mutex);
        return backend_->records;
    }

    std::vector<std::string> Messages() const {
        std::vector<std::string> messages;
        for (const auto& record : Records()) {
            messages.push_back(record.message);
        }
        return messages;
    }

    // Forgets what was captured so far; the sink stays attached and later records are still
    // collected.
    void Clear() {
        std::lock_guard<std::mutex> lock(backend_->mutex);
        backend_->records.clear();
    }

    // The innermost scope of the calling thread, for fakes that check the scope they are called in.
    static std::string CurrentScope() {
        // Scopes are listed from the outermost to the innermost, so the last is the current one;
        // with none open the result is empty.
        const auto scopes = boost::log::attributes::named_scope::get_scopes();
        return scopes.empty() ? std::string() : std::string(scopes.back().scope_name.c_str());
    }

private:
    class Backend : public boost::log::sinks::basic_sink_backend<boost::log::sinks::synchronized_feeding> {
    public:
        explicit Backend(std::string channel) : channel_(std::move(channel)) {}

        void consume(const boost::log::record_view& view) {
            // The sink has no filter of its own, so records of other channels reach this point and
            // are dropped here.
            if (boost::log::extract_or_default<std::string>(view["Channel"], std::string()) != channel_) {
                return;
            }
            Record record;
            // A missing severity, or one of another type, is recorded as All instead of failing.
            record.level = boost::log::extract_or_default<logging::LogLevel>(view["Severity"], logging::LogLevel::All);
            record.message = boost::log::extract_or_default<std::string>(view["Message"], std::string());
            // The extraction gives an empty reference if the attribute is absent, so it is tested
            // before use; the scope then stays an empty string.
            const auto scopes = boost::log::extract<boost::log::attributes::named_scope_list>(view["Scope"]);
            if (scopes && !scopes->empty()) {
                record.scope = scopes->back().scope_name.c_str();
            }
            std::lock_guard<std::mutex> lock(mutex);
            records.push_back(std::move(record));
        }

        // The frontend serialises calls to consume, but the readers bypass it and go straight to
        // the backend, so the records need their own lock.
        std::mutex mutex;
        std::vector<Record> records;

    private:
        std::string channel_;
    };

    boost::shared_ptr<Backend> backend_;
    boost::shared_ptr<boost::log::sinks::synchronous_sink<Backend>> frontend_;
    // Meaningful only while ownsScope_ is true; otherwise it is never assigned and must not be
    // used.
    boost::log::attribute_set::iterator addedScope_;
    bool ownsScope_ = false;
    bool wasEnabled_ = false;
};

}  // namespace test
}  // namespace sdk
}  // namespace tavrin
