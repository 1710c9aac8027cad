/*
 * Sets up logging on the process-wide Boost.Log core and takes it down again. The constructor
 * installs global attributes, the channel table and the core filter; Initialize then adds the
 * console, file, syslog and statistics sinks that the configuration asks for. A record meets the
 * core filter first and a sink's own severity filter next, and is then either written in the
 * logging thread or queued for the sink's thread. Registrations are kept in one set, from which
 * Stop or a disposed handle takes them out.
 */
#include "Common/Logging/Logging.h"

#include "Common/Logging/ChannelLevelFilter.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/LoggingConfigurationProvider.h"
#include "Common/Logging/StatisticsReportingLogSinkFactory.h"
#include "Common/System/Checks.h"
#include "Logging/LogAttributeNames.h"
#include "Logging/LogLineFormatter.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <limits>

#include <boost/core/null_deleter.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>
#include <boost/log/attributes/clock.hpp>
#include <boost/log/attributes/counter.hpp>
#include <boost/log/attributes/current_process_id.hpp>
#include <boost/log/attributes/current_thread_id.hpp>
#include <boost/log/attributes/named_scope.hpp>
#include <boost/log/attributes/value_extraction.hpp>
#include <boost/log/expressions.hpp>
#include <boost/log/sinks/async_frontend.hpp>
#include <boost/log/sinks/bounded_fifo_queue.hpp>
#include <boost/log/sinks/drop_on_overflow.hpp>
#include <boost/log/sinks/sync_frontend.hpp>
#include <boost/log/sinks/syslog_backend.hpp>
#include <boost/log/sinks/text_file_backend.hpp>
#include <boost/log/sinks/text_ostream_backend.hpp>

namespace tavrin {
namespace logging {

namespace {

namespace sinks = boost::log::sinks;
namespace expr = boost::log::expressions;
namespace keywords = boost::log::keywords;

// A full queue drops the new record instead of blocking the logging thread, so a slow disk or
// network costs records, not time in the caller.
template <typename Backend, size_t QueueSize>
using AsynchronousSink =
    sinks::asynchronous_sink<Backend, sinks::bounded_fifo_queue<QueueSize, sinks::drop_on_overflow>>;

// The core's filter: the channel's threshold from the table, the default level for channels the
// table does not list. The table is immutable once installed, so records read it without a lock.
class CoreChannelLevelFilter {
public:
    CoreChannelLevelFilter(std::shared_ptr<const ChannelLevelFilter::Table> table, LogLevel defaultLevel)
        : table_(std::move(table)),
          defaultLevel_(defaultLevel),
          channel_(LogAttributeNames::kChannel),
          severity_(LogAttributeNames::kSeverity) {}

    // The threshold itself passes. With "net" listed at Warn and a default of Info, an Info record
    // from "net" is refused and one from "db" is let through.
    bool operator()(const boost::log::attribute_value_set& values) const {
        const auto channel = boost::log::extract<std::string>(channel_, values);
        const auto severity = boost::log::extract<LogLevel>(severity_, values);
        // Without a channel or a severity there is nothing to compare, so the record is refused.
        if (!channel || !severity) {
            return false;
        }
        const auto found = table_->find(channel.get());
        const LogLevel threshold = found != table_->end() ? found->second : defaultLevel_;
        return severity.get() >= threshold;
    }

private:
    // Shared, so the table lives as long as the filter the core holds, whatever becomes of the
    // Logging object.
    std::shared_ptr<const ChannelLevelFilter::Table> table_;
    LogLevel defaultLevel_;
    boost::log::attribute_name channel_;
    boost::log::attribute_name severity_;
};

constexpr int64_t kSinkFailureReportSeconds = 10;

// Serves the search for the smallest level in the constructor, where an unset level counts as Off.
// The Setup methods give an unset level a meaning of their own.
LogLevel LevelOrOff(const boost::optional<LogLevel>& level) {
    return level ? *level : LogLevel::Off;
}

auto SeverityAttribute() {
    return expr::attr<LogLevel>(LogAttributeNames::kSeverity);
}

}  // namespace

// Two steps, because Initialize may reach RegisterSink, whose shared_from_this needs an owning
// shared_ptr to exist already. If Initialize throws, that pointer is released and the destructor
// undoes what was set up so far.
std::shared_ptr<Logging> Logging::CreateLogging(
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
    const std::shared_ptr<const StatisticsReportingLogSinkFactory>& statisticsReportingLogSinkFactory,
    const LoggingConfiguration& configuration) {
    auto logging = std::make_shared<Logging>(disposableFactory, statisticsReportingLogSinkFactory, configuration);
    logging->Initialize(configuration);
    return logging;
}

// Changes the shared core, not just this object: attributes, filter and the enabled flag apply to
// every logger in the process. No sink is added yet.
Logging::Logging(const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                 const std::shared_ptr<const StatisticsReportingLogSinkFactory>& statisticsReportingLogSinkFactory,
                 const LoggingConfiguration& configuration)
    : disposableFactory_(disposableFactory),
      statisticsReportingLogSinkFactory_(statisticsReportingLogSinkFactory),
      logger_(std::make_shared<Logger>("", boost::none, false)),
      plainFormatter_(CreateFormatter(FormattingType::Plain)),
      singleLineFormatter_(CreateFormatter(FormattingType::SingleLine)),
      disposables_(std::make_unique<disposable::DisposableList>()),
      core_(boost::log::core::get()),
      logContext_(configuration.logContext ? *configuration.logContext : std::string()),
      nextSinkFailureReport_(std::make_shared<std::atomic<int64_t>>(std::numeric_limits<int64_t>::min())) {
    auto table = std::make_shared<const ChannelLevelFilter::Table>(configuration.channelLogLevels.begin(),
                                                                   configuration.channelLogLevels.end());

    namespace attrs = boost::log::attributes;
    // The destructor erases the same names; an attribute added here has to be added there too.
    const std::pair<const char*, boost::log::attribute> globals[] = {
        {LogAttributeNames::kLineId, attrs::counter<uint32_t>(1, 1)},
        {LogAttributeNames::kTimeStamp, attrs::utc_clock()},
        {LogAttributeNames::kProcessId, attrs::current_process_id()},
        {LogAttributeNames::kThreadId, attrs::current_thread_id()},
        {LogAttributeNames::kScope, attrs::named_scope()},
        {LogAttributeNames::kLogContext, logContext_},
    };
    auto attributes = core_->get_global_attributes();
    for (const auto& [name, attribute] : globals) {
        // Inserting does not overwrite an existing name, so a leftover value is erased first. The
        // work is done on a copy that goes back to the core in one call.
        attributes.erase(name);
        attributes.insert(name, attribute);
    }
    core_->set_global_attributes(attributes);

    // Statements decide on the same table before Boost.Log is asked (without a lock); the core's
    // filter applies it to records from any other source.
    ChannelLevelFilter::Install(*table, kDefaultChannelLogLevel);
    core_->set_filter(CoreChannelLevelFilter(table, kDefaultChannelLogLevel));

    // File logging is off when disabled or set to Off. An unset console or syslog level does not
    // count as off here.
    const bool fileOff = !configuration.isFileLoggingEnabled ||
                         (configuration.fileLogLevel && *configuration.fileLogLevel == LogLevel::Off);
    const bool consoleOff = configuration.consoleLogLevel && *configuration.consoleLogLevel == LogLevel::Off;
    const bool sysLogOff = configuration.sysLogLevel && *configuration.sysLogLevel == LogLevel::Off;
    // With all three off the core refuses records at the source, and the search for the smallest
    // level is skipped.
    if (fileOff && consoleOff && sysLogOff) {
        core_->set_logging_enabled(false);
        return;
    }
    core_->set_logging_enabled(true);
    const LogLevel fileLevel =
        configuration.isFileLoggingEnabled ? LevelOrOff(configuration.fileLogLevel) : LogLevel::Off;
    // For example, a file level of Debug and a console level of Warn give Debug, which is below
    // Info and raises the flag underneath.
    const LogLevel smallest =
        std::min({fileLevel, LevelOrOff(configuration.consoleLogLevel), LevelOrOff(configuration.sysLogLevel)});
    // The flag is only ever raised here; neither this constructor nor the destructor clears it.
    if (smallest < LogLevel::Info) {
        LoggingConfigurationProvider::debugLoggingEnabled.store(true);
    }
}

// Stop comes first: once the sinks are gone, no record can reach one unfiltered or without its
// time stamp and context while the rest is taken away.
Logging::~Logging() {
    Stop();
    core_->reset_filter();
    ChannelLevelFilter::Uninstall();
    // Records still open on other threads keep their attribute values; new ones lack these.
    auto attributes = core_->get_global_attributes();
    for (const char* name : {LogAttributeNames::kLineId, LogAttributeNames::kTimeStamp, LogAttributeNames::kProcessId,
                             LogAttributeNames::kThreadId, LogAttributeNames::kScope, LogAttributeNames::kLogContext}) {
        attributes.erase(name);
    }
    core_->set_global_attributes(attributes);
}

// The handler captures the shared time and not this, so it stays valid if a sink outlives the
// Logging object. Sinks given this handler share one report interval.
std::function<void()> Logging::SinkFailureHandler() const {
    return [nextReport = nextSinkFailureReport_] { OnSinkFailure(nextReport.get()); };
}

// Must be called while an exception is being handled: the bare throw below rethrows the current
// one, and without one it would end the process.
void Logging::OnSinkFailure(std::atomic<int64_t>* nextReport) {
    std::string what = "unknown failure";
    try {
        // Rethrowing is how the handler, which gets no argument, learns the type. Anything not
        // derived from std::exception keeps the default text.
        throw;
    } catch (const std::exception& exception) {
        what = exception.what();
    } catch (...) {
    }
    // On standard error, since the failing sink may be the log itself; at most once in a while,
    // since a failing disk fails every record.
    const int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
    // The time starts at the smallest value, so the first failure is reported. Reported at second
    // 100, the next is due at 110, and failures between are silent. Of threads that fail together,
    // the one whose exchange succeeds prints; the others return.
    int64_t due = nextReport->load(std::memory_order_relaxed);
    if (now < due || !nextReport->compare_exchange_strong(due, now + kSinkFailureReportSeconds)) {
        return;
    }
    std::fprintf(stderr, "Log sink failed, its record is dropped: [%s]\n", what.c_str());
}

// Order matters: new records are refused, queued ones are flushed, and only then do the sinks
// leave the core.
void Logging::Stop() {
    // Also when Initialize never completed: sinks added before a failed step leave the core, and
    // the core is not left enabled without sinks (Boost.Log would then print on its own).
    core_->set_logging_enabled(false);
    core_->flush();
    // Holds a share of each registration past Clear, so that the last one is not let go while the
    // set is being visited or cleared.
    std::vector<std::shared_ptr<IBoostLogSinkRegistration>> released;
    registrations_.Visit([&released](const std::shared_ptr<IBoostLogSinkRegistration>& registration) {
        registration->RemoveFromCore();
        released.push_back(registration);
    });
    registrations_.Clear();
    // Feeding threads are stopped and queues written here, outside the set's lock.
    released.clear();
    // The destructor also comes here after a failed start, when there is nothing to stop.
    if (startStop_.IsStarted()) {
        startStop_.GuardedStop([] {});
    }
}

// A failed check in one of the steps leaves through CreateLogging; sinks added by earlier steps
// are then removed by Stop. The console comes first and statistics reporting last.
void Logging::Initialize(const LoggingConfiguration& configuration) {
    startStop_.GuardedStart([this, &configuration] {
        // An unset level still gives a console log; only an explicit Off prevents it. The other
        // Setup methods make this decision themselves.
        if (!configuration.consoleLogLevel || *configuration.consoleLogLevel != LogLevel::Off) {
            SetupStdOutLog(configuration.consoleLogLevel, configuration);
            SetupStdErrLog(configuration.consoleLogLevel);
        }
        SetupFileLog(configuration);
        SetupSysLog(configuration);
        SetupStatisticsReporting(configuration);
    });
}

// The message is logged before the change, so it still carries the old context and marks the point
// where the new one begins.
void Logging::SetLogContext(const std::string& context) {
    TAVRIN_LOG(logger_, Info) << "Setting Log Context to [" << context << "]";
    logContext_.set(context);
}

boost::log::formatter Logging::CreateFormatter(FormattingType formattingType) const {
    return LogLineFormatter::Create(formattingType == FormattingType::SingleLine);
}

// The sink is called in the logging thread. Without a level the frontend gets no filter of its own
// and receives whatever the core filter lets through.
std::unique_ptr<disposable::IDisposable> Logging::RegisterSynchronousSink(const std::shared_ptr<ILogSink>& sink,
                                                                          const boost::optional<LogLevel>& level) {
    auto adapter = boost::make_shared<BoostSinkAdapter>(sink);
    auto frontend = boost::make_shared<sinks::synchronous_sink<BoostSinkAdapter>>(adapter);
    if (level) {
        frontend->set_filter(SeverityAttribute() >= *level);
    }
    return RegisterSink(frontend, adapter);
}

// Returns the handle whose disposal unregisters the sink. It holds the Logging object weakly: it
// does not keep logging alive, and when disposed after the object is gone it merely drops its own
// share.
std::unique_ptr<disposable::IDisposable> Logging::RegisterSink(
    const boost::shared_ptr<sinks::basic_formatting_sink_frontend<char>>& frontend,
    const boost::shared_ptr<BoostSinkAdapter>& adapter) {
    std::weak_ptr<Logging> self = shared_from_this();
    const auto registration = Register(frontend, adapter, FormattingType::Plain);
    // The handle's share is let go at disposal, so the sink leaves at once (with the set's share),
    // not only when the handle object goes.
    auto held = std::make_shared<std::shared_ptr<IBoostLogSinkRegistration>>(registration);
    return disposableFactory_->CreateAllDisposable([self, held]() {
        // Declared outside the locked block, so this share is let go after sinksMutex_ is
        // released. Ending a sink can mean waiting for its thread, which should not happen under
        // the lock.
        std::shared_ptr<IBoostLogSinkRegistration> registration = std::move(*held);
        if (auto logging = self.lock()) {
            // The core is not left enabled without sinks: Boost.Log would then print on its own.
            std::lock_guard<std::mutex> lock(logging->sinksMutex_);
            // Removal, count and switch-off happen under one lock, so two handles disposed at once
            // cannot interleave between them.
            logging->registrations_.Remove(registration);
            if (logging->registrations_.Size() == 0) {
                logging->core_->set_logging_enabled(false);
            }
        }
    });
}

// Takes the console levels below Error; SetupStdErrLog takes the rest, so no record is printed
// twice. With Debug, standard output gets Debug to Warn and standard error gets Error and above.
void Logging::SetupStdOutLog(const boost::optional<LogLevel>& consoleLevel, const LoggingConfiguration& configuration) {
    const LogLevel threshold = consoleLevel ? *consoleLevel : LogLevel::All;
    // Above Warn the range below Error is empty, so no sink is made.
    if (threshold > LogLevel::Warn) {
        return;
    }
    auto backend = boost::make_shared<sinks::text_ostream_backend>();
    // The stream belongs to the runtime; the null deleter keeps the shared pointer from destroying
    // it.
    backend->add_stream(boost::shared_ptr<std::ostream>(&std::cout, boost::null_deleter()));
    const auto filter = SeverityAttribute() >= threshold && SeverityAttribute() < LogLevel::Error;
    if (configuration.forceSynchronousLogSinks) {
        auto frontend = boost::make_shared<sinks::synchronous_sink<sinks::text_ostream_backend>>(backend);
        frontend->set_filter(filter);
        AddSink(frontend, backend, FormattingType::Plain);
        return;
    }
    auto frontend = boost::make_shared<AsynchronousSink<sinks::text_ostream_backend, kConsoleQueueSize>>(backend);
    frontend->set_filter(filter);
    Register(frontend, backend, FormattingType::Plain);
}

// Synchronous whatever the configuration says, so errors cannot be lost to a full queue.
void Logging::SetupStdErrLog(const boost::optional<LogLevel>& consoleLevel) {
    auto backend = boost::make_shared<sinks::text_ostream_backend>();
    backend->add_stream(boost::shared_ptr<std::ostream>(&std::clog, boost::null_deleter()));
    // The higher of Error and the configured level: Debug gives Error, Fatal gives Fatal.
    const LogLevel threshold = consoleLevel && *consoleLevel > LogLevel::Error ? *consoleLevel : LogLevel::Error;
    auto frontend = boost::make_shared<sinks::synchronous_sink<sinks::text_ostream_backend>>(backend);
    frontend->set_filter(SeverityAttribute() >= threshold);
    AddSink(frontend, backend, FormattingType::Plain);
}

// Builds the rotating file sink. An unset level means All here, and a wrong directory or an empty
// name template fails the whole start, not just this sink.
void Logging::SetupFileLog(const LoggingConfiguration& configuration) {
    if (!configuration.isFileLoggingEnabled) {
        return;
    }
    const LogLevel threshold = configuration.fileLogLevel ? *configuration.fileLogLevel : LogLevel::All;
    if (threshold == LogLevel::Off) {
        return;
    }
    const boost::filesystem::path directory(configuration.logFileDirectory);
    // An empty directory leaves the file name relative to the current directory, and nothing is
    // created.
    if (!directory.empty()) {
        // The directory is made when the sink opens, not when the options are read.
        boost::system::error_code error;
        // The overload with an error code does not throw. The check after it decides: an existing
        // directory passes, while a plain file at that path or a failed creation is reported.
        boost::filesystem::create_directories(directory, error);
        TAVRIN_CHECK(boost::filesystem::is_directory(directory, error),
                     "Path [" << configuration.logFileDirectory << "] does not exist.");
    }
    TAVRIN_CHECK(!configuration.logFileNameTemplate.empty(),
                 "Log file template has to be set in order to produce a file.");

    // With a temporary template, records go to a file of that name, which gets its final name when
    // it is rotated. Otherwise the file has its final name from the start.
    const bool withTemporaryFile =
        configuration.fileCollection && !configuration.fileCollection->temporaryLogFileTemplate.empty();
    boost::filesystem::path activeFile;
    boost::filesystem::path targetFile;
    std::ios_base::openmode openMode = std::ios_base::out;
    if (withTemporaryFile) {
        activeFile = directory / configuration.fileCollection->temporaryLogFileTemplate;
        targetFile = configuration.logFileNameTemplate;
        // Appending lets a new run continue the temporary file left by the last one; plain output
        // mode would truncate it.
        openMode |= std::ios_base::app;
    } else {
        activeFile = directory / configuration.logFileNameTemplate;
    }
    // Final rotation is off for a temporary file, so it keeps its name at shutdown and can be
    // continued. Without automatic flushing, records may stay in the stream's buffer until the
    // core is flushed, as Logger::Flush and Stop do.
    auto backend = boost::make_shared<sinks::text_file_backend>(
        keywords::file_name = activeFile, keywords::target_file_name = targetFile, keywords::open_mode = openMode,
        keywords::rotation_size = configuration.rotationSize, keywords::auto_newline_mode = sinks::insert_if_missing,
        keywords::auto_flush = false, keywords::enable_final_rotation = !withTemporaryFile);

    // The same fields mean two things: 1 hour 30 minutes is 01:30 every day as a time point, but
    // every 90 minutes as an interval. Microseconds count for intervals only. When unset, size
    // alone triggers rotation.
    if (const auto& rotation = configuration.rotationTime) {
        if (rotation->isTimePoint) {
            backend->set_time_based_rotation(
                sinks::file::rotation_at_time_point(rotation->hours, rotation->minutes, rotation->seconds));
        } else {
            backend->set_time_based_rotation(sinks::file::rotation_at_time_interval(
                boost::posix_time::hours(rotation->hours) + boost::posix_time::minutes(rotation->minutes) +
                boost::posix_time::seconds(rotation->seconds) +
                boost::posix_time::microseconds(rotation->microseconds)));
        }
    }
    // Rotated files stay in the log directory, where the collector deletes the oldest ones to keep
    // within the limits.
    if (const auto& collection = configuration.fileCollection) {
        backend->set_file_collector(sinks::file::make_collector(
            keywords::target = directory.empty() ? boost::filesystem::current_path() : directory,
            keywords::max_size = collection->maximumUsedDiskSpace,
            keywords::min_free_space = collection->minimumFreeDiskSpace,
            keywords::max_files = collection->maximumNumberOfFiles));
        // Needs the collector set above. It makes files of earlier runs count towards the limits;
        // otherwise only those rotated in this run would.
        backend->scan_for_files();
    }

    const auto filter = SeverityAttribute() >= threshold;
    if (configuration.forceSynchronousLogSinks) {
        auto frontend = boost::make_shared<sinks::synchronous_sink<sinks::text_file_backend>>(backend);
        frontend->set_filter(filter);
        Register(frontend, backend, FormattingType::Plain);
        return;
    }
    auto frontend = boost::make_shared<AsynchronousSink<sinks::text_file_backend, kFileQueueSize>>(backend);
    frontend->set_filter(filter);
    Register(frontend, backend, FormattingType::Plain);
}

// An unset level means Info here, not All as for console and file.
void Logging::SetupSysLog(const LoggingConfiguration& configuration) {
    const LogLevel threshold = configuration.sysLogLevel ? *configuration.sysLogLevel : LogLevel::Info;
    // Records leave the machine only for an explicitly given server.
    if (threshold == LogLevel::Off || !configuration.sysLogServer) {
        return;
    }
    const auto& server = *configuration.sysLogServer;
    // The backend below is opened for IPv4, so an address of another family is refused before it
    // is used.
    TAVRIN_CHECK(server.GetIpAddress()->GetAddress().is_v4(),
                 "Syslog server [" << server << "] is not an IPv4 address");
    // UDP gives no acknowledgement, so a lost message goes unnoticed here.
    auto backend = boost::make_shared<sinks::syslog_backend>(
        keywords::use_impl = sinks::syslog::udp_socket_based, keywords::facility = sinks::syslog::local0,
        keywords::ip_version = sinks::v4, keywords::ident = "tavrin");
    backend->set_target_address(server.GetIpAddress()->GetAddress(), server.GetPort().GetValue());

    // Syslog has no level below debug, so Trace and Debug share it. A new LogLevel needs its own
    // entry here.
    sinks::syslog::custom_severity_mapping<LogLevel> mapping(LogAttributeNames::kSeverity);
    mapping[LogLevel::Trace] = sinks::syslog::debug;
    mapping[LogLevel::Debug] = sinks::syslog::debug;
    mapping[LogLevel::Info] = sinks::syslog::info;
    mapping[LogLevel::Warn] = sinks::syslog::warning;
    mapping[LogLevel::Error] = sinks::syslog::error;
    mapping[LogLevel::Fatal] = sinks::syslog::critical;
    backend->set_severity_mapper(mapping);

    const auto filter = SeverityAttribute() >= threshold;
    if (configuration.forceSynchronousLogSinks) {
        auto frontend = boost::make_shared<sinks::synchronous_sink<sinks::syslog_backend>>(backend);
        frontend->set_filter(filter);
        Register(frontend, backend, FormattingType::SingleLine);
        return;
    }
    auto frontend = boost::make_shared<AsynchronousSink<sinks::syslog_backend, kSysLogQueueSize>>(backend);
    frontend->set_filter(filter);
    Register(frontend, backend, FormattingType::SingleLine);
}

// Feeds records to the sink made by the factory. No severity filter is set, so it sees all that
// the core filter passes.
void Logging::SetupStatisticsReporting(const LoggingConfiguration& configuration) {
    if (!configuration.isStatisticsReportingEnabled) {
        return;
    }
    TAVRIN_CHECK(statisticsReportingLogSinkFactory_ != nullptr,
                 "Statistics reporting needs the statistics-reporting log sink factory");
    auto adapter =
        boost::make_shared<BoostSinkAdapter>(statisticsReportingLogSinkFactory_->CreateStatisticsReportingLogSink());
    // The common base type lets either kind of frontend go through the same RegisterSink call.
    boost::shared_ptr<sinks::basic_formatting_sink_frontend<char>> frontend;
    if (configuration.forceSynchronousLogSinks) {
        frontend = boost::make_shared<sinks::synchronous_sink<BoostSinkAdapter>>(adapter);
    } else {
        frontend = boost::make_shared<AsynchronousSink<BoostSinkAdapter, kStatisticsReportingQueueSize>>(adapter);
    }
    // The handle lives as long as the core.
    disposables_->AddDisposable(RegisterSink(frontend, adapter));
}

}  // namespace logging
}  // namespace tavrin
