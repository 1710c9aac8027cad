#pragma once

#include "Common/Container/ThreadsafeSet.h"
#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/DisposableList.h"
#include "Common/Disposable/IDisposable.h"
#include "Common/Logging/BoostLogSinkRegistration.h"
#include "Common/Logging/BoostSinkAdapter.h"
#include "Common/Logging/IBoostLogSinkRegistration.h"
#include "Common/Logging/ILogSink.h"
#include "Common/Logging/LogLevel.h"
#include "Common/Logging/Logger.h"
#include "Common/Logging/LoggingConfiguration.h"
#include "Common/System/EnsureSingleLiveInstance.h"
#include "Common/Threading/SafeStartStop.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <boost/log/attributes/attribute_set.hpp>
#include <boost/log/attributes/mutable_constant.hpp>
#include <boost/log/core/core.hpp>
#include <boost/log/expressions/formatter.hpp>
#include <boost/log/sinks/basic_sink_frontend.hpp>
#include <boost/make_shared.hpp>
#include <boost/optional.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/locks.hpp>
#include <boost/thread/shared_mutex.hpp>

namespace tavrin {
namespace logging {

class StatisticsReportingLogSinkFactory;

// The process-wide logging core: the attributes every record carries, the channel and level
// filter, the log context and the sinks. At most one lives at a time; releasing it takes its
// sinks out of the core and writes what they still queue.
class Logging : public std::enable_shared_from_this<Logging>, private system::EnsureSingleLiveInstance<Logging> {
public:
    enum class FormattingType {
        Plain = 0,
        SingleLine = 1,
    };

    // The threshold of a channel that the configuration's table does not list.
    static constexpr LogLevel kDefaultChannelLogLevel = LogLevel::Info;
    // Queue lengths of the asynchronous sinks; a full queue drops the record being queued.
    static constexpr size_t kConsoleQueueSize = 100;
    static constexpr size_t kFileQueueSize = 10000;
    static constexpr size_t kSysLogQueueSize = 100;
    static constexpr size_t kStatisticsReportingQueueSize = 100;

    static std::shared_ptr<Logging> CreateLogging(
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<const StatisticsReportingLogSinkFactory>& statisticsReportingLogSinkFactory,
        const LoggingConfiguration& configuration);

    Logging(const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
            const std::shared_ptr<const StatisticsReportingLogSinkFactory>& statisticsReportingLogSinkFactory,
            const LoggingConfiguration& configuration);
    Logging(const Logging&) = delete;
    Logging& operator=(const Logging&) = delete;
    ~Logging();

    // Sets up the console, file, syslog and statistics-reporting sinks; runs once.
    void Initialize(const LoggingConfiguration& configuration);

    void SetLogContext(const std::string& context);

    // Adds a Boost.Log sink; it stays in the core until the registration is released.
    template <typename Frontend, typename Backend>
    std::shared_ptr<IBoostLogSinkRegistration> AddSink(const boost::shared_ptr<Frontend>& frontend,
                                                       const boost::shared_ptr<Backend>& backend,
                                                       FormattingType formattingType);

    boost::log::formatter CreateFormatter(FormattingType formattingType) const;

    // Attaches a sink of the program's own, called on the logging thread for every record at or
    // above the level (every record without one). Disposing the handle detaches it.
    std::unique_ptr<disposable::IDisposable> RegisterSynchronousSink(const std::shared_ptr<ILogSink>& sink,
                                                                     const boost::optional<LogLevel>& level);

    // Attaches an own sink behind the given frontend. Throws std::bad_weak_ptr unless the object
    // is owned by a shared pointer.
    std::unique_ptr<disposable::IDisposable> RegisterSink(
        const boost::shared_ptr<boost::log::sinks::basic_formatting_sink_frontend<char>>& frontend,
        const boost::shared_ptr<BoostSinkAdapter>& adapter);

private:
    using LogContextAttribute = boost::log::attributes::mutable_constant<std::string, boost::shared_mutex,
                                                                         boost::unique_lock<boost::shared_mutex>,
                                                                         boost::shared_lock<boost::shared_mutex>>;
    using RegistrationSet = container::ThreadsafeSet<std::shared_ptr<IBoostLogSinkRegistration>>;

    void SetupStdOutLog(const boost::optional<LogLevel>& consoleLevel, const LoggingConfiguration& configuration);
    void SetupStdErrLog(const boost::optional<LogLevel>& consoleLevel);
    void SetupFileLog(const LoggingConfiguration& configuration);
    void SetupSysLog(const LoggingConfiguration& configuration);
    void SetupStatisticsReporting(const LoggingConfiguration& configuration);

    // Registration, formatter, logging enabled and frontend added to the core: the common steps of
    // every sink.
    template <typename Frontend, typename Backend>
    std::shared_ptr<IBoostLogSinkRegistration> Register(const boost::shared_ptr<Frontend>& frontend,
                                                        const boost::shared_ptr<Backend>& backend,
                                                        FormattingType formattingType);
    void Stop();

    // Every frontend's exception handler, called inside its catch block: a failing backend (a full
    // disk, a log file that cannot be rotated, an unreachable syslog host) loses its record, never
    // throws into the statement's caller and never ends a feeding thread. The report's throttle is
    // this object's, shared with the frontends that may outlive it.
    std::function<void()> SinkFailureHandler() const;
    static void OnSinkFailure(std::atomic<int64_t>* nextReport);

    std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    std::shared_ptr<const StatisticsReportingLogSinkFactory> statisticsReportingLogSinkFactory_;
    std::shared_ptr<Logger> logger_;
    boost::log::formatter plainFormatter_;
    boost::log::formatter singleLineFormatter_;
    std::unique_ptr<disposable::DisposableList> disposables_;
    boost::shared_ptr<boost::log::core> core_;
    LogContextAttribute logContext_;
    RegistrationSet registrations_;
    // Orders a registration's insertion and enabling of the core against a disposal's removal and
    // disabling of it.
    std::mutex sinksMutex_;
    // Global attributes added by this object, removed again when it goes.
    std::vector<boost::log::attribute_set::iterator> globalAttributes_;
    threading::SafeStartStop startStop_;
    // Steady seconds before which no sink failure is reported again.
    const std::shared_ptr<std::atomic<int64_t>> nextSinkFailureReport_;
};

template <typename Frontend, typename Backend>
std::shared_ptr<IBoostLogSinkRegistration> Logging::AddSink(const boost::shared_ptr<Frontend>& frontend,
                                                            const boost::shared_ptr<Backend>& backend,
                                                            FormattingType formattingType) {
    return Register(frontend, backend, formattingType);
}

template <typename Frontend, typename Backend>
std::shared_ptr<IBoostLogSinkRegistration> Logging::Register(const boost::shared_ptr<Frontend>& frontend,
                                                             const boost::shared_ptr<Backend>& backend,
                                                             FormattingType formattingType) {
    auto registration = std::make_shared<BoostLogSinkRegistration<Backend>>(frontend, backend);
    frontend->set_formatter(formattingType == FormattingType::SingleLine ? singleLineFormatter_ : plainFormatter_);
    frontend->set_exception_handler(SinkFailureHandler());
    std::lock_guard<std::mutex> lock(sinksMutex_);
    registrations_.Insert(registration);
    core_->add_sink(frontend);
    core_->set_logging_enabled(true);
    return registration;
}

}  // namespace logging
}  // namespace tavrin
