/*
 * Tests how a session's telemetry is registered, tagged with ids, uploaded and refused.
 * RecordedSession puts a recording registry between the session and the context's own, and hands
 * out the metric observer and a weak reference to the log sink. The session tests then initialise,
 * start to learn the backend's session id, raise metrics or log records, and check the recorder or
 * the stored uploads for the effect. The last test needs no session and posts bodies to the
 * backend itself. The backend outlives a single test, so its uploads must be told apart from
 * earlier ones.
 */
#include "Api/Kovra/KovraServer.h"

#include "SessionFixture.h"

#include "Common/BuildInfo/BuildInfo.h"
#include "Common/Logging/ILogRecord.h"
#include "Common/Observable/Subscriber.h"
#include "CommonTest/ExternalProcess.h"
#include "Protocol/Telemetry/IMutableTelemetryEventNotifierRegistry.h"
#include "Protocol/Telemetry/ITelemetryMetricObserver.h"
#include "Protocol/Telemetry/TelemetryLogSink.h"
#include "Protocol/Telemetry/TelemetryMetric.h"
#include "Sdk/Kovra/MediaStream.h"
#include "Sdk/Kovra/Publisher.h"

#include "telemetry.pb.h"

#include <gtest/gtest.h>

#include <boost/date_time/posix_time/posix_time.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

namespace tavrin {
namespace sdk {
namespace test {
namespace {

using tavrin::common::RequestStatus;
using tavrin::protocol::telemetry::IMutableTelemetryEventNotifierRegistry;
using tavrin::protocol::telemetry::ITelemetryEventNotifier;
using tavrin::protocol::telemetry::TelemetryMetric;
using tavrin::protocol::telemetry::TelemetryMetricKind;
using tavrin::protocol::telemetry::TelemetryTimeSeriesType;

// The context's registry, with every call the session makes on it written down as "<call> <ids>".
class RecordingRegistry final : public IMutableTelemetryEventNotifierRegistry {
public:
    explicit RecordingRegistry(std::shared_ptr<IMutableTelemetryEventNotifierRegistry> inner)
        : inner_(std::move(inner)) {}

    // Lookups are forwarded without being recorded, so the tests can query the registry through
    // this wrapper without changing the list of calls they compare against.
    std::shared_ptr<ITelemetryEventNotifier> GetSessionTelemetryEventNotifier(const std::string& id) const override {
        return inner_->GetSessionTelemetryEventNotifier(id);
    }
    std::shared_ptr<ITelemetryEventNotifier> GetStreamTelemetryEventNotifier(const std::string& id) const override {
        return inner_->GetStreamTelemetryEventNotifier(id);
    }
    std::shared_ptr<ITelemetryEventNotifier> GetGlobalTelemetryEventNotifier() const override {
        return inner_->GetGlobalTelemetryEventNotifier();
    }
    // In the creating and removing methods the call is recorded before it is forwarded, so it is
    // listed even if the inner registry throws.
    std::shared_ptr<ITelemetryEventNotifier> CreateSessionTelemetryEventNotifier(const std::string& id) override {
        Record("session " + id);
        return inner_->CreateSessionTelemetryEventNotifier(id);
    }
    // This overload gets an observable of ids instead of an id, so there is no id to write down
    // yet and a fixed text stands in the list.
    std::shared_ptr<ITelemetryEventNotifier> CreateSessionTelemetryEventNotifier(
        const std::shared_ptr<IdObservable>& ids) override {
        Record("session from its ids");
        return inner_->CreateSessionTelemetryEventNotifier(ids);
    }
    std::shared_ptr<ITelemetryEventNotifier> CreateStreamTelemetryEventNotifier(const std::string& sessionId,
                                                                                const std::string& streamId) override {
        Record("stream " + sessionId + " " + streamId);
        return inner_->CreateStreamTelemetryEventNotifier(sessionId, streamId);
    }
    std::shared_ptr<ITelemetryEventNotifier> CreateStreamTelemetryEventNotifier(
        const std::string& sessionId, const std::shared_ptr<IdObservable>& ids) override {
        Record("stream " + sessionId + " from its ids");
        return inner_->CreateStreamTelemetryEventNotifier(sessionId, ids);
    }
    void RemoveSessionTelemetryEventNotifier(const std::string& id) override {
        Record("remove session " + id);
        inner_->RemoveSessionTelemetryEventNotifier(id);
    }
    void RemoveStreamTelemetryEventNotifier(const std::string& id) override {
        Record("remove stream " + id);
        inner_->RemoveStreamTelemetryEventNotifier(id);
    }

    // Returns a copy made under the lock, so callers can walk the list while the session goes on
    // recording from other threads.
    std::vector<std::string> Calls() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_;
    }
    // Compares the whole text: "remove stream" without its id does not match "remove stream"
    // followed by one.
    bool Saw(const std::string& call) const {
        const auto calls = Calls();
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
    // The stream ids registered, in order.
    std::vector<std::string> Streams() const {
        std::vector<std::string> streams;
        for (const auto& call : Calls()) {
            // Searching backwards from position 0 makes this a prefix test, so "remove stream s7"
            // is passed over and removed streams still count as registered. For "stream s1 s7" the
            // text after the last space, "s7", is kept. This relies on ids holding no spaces; a
            // call recorded as "from its ids" would yield "ids".
            if (call.rfind("stream ", 0) == 0) {
                streams.push_back(call.substr(call.rfind(' ') + 1));
            }
        }
        return streams;
    }

private:
    // The lock covers just the append and is released before the caller forwards to the inner
    // registry, so a registry that calls back into this object does not deadlock.
    void Record(std::string call) {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.push_back(std::move(call));
    }

    const std::shared_ptr<IMutableTelemetryEventNotifierRegistry> inner_;
    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
};

// The round-trip metrics the context publishes, as copies.
class RoundTripMetrics {
public:
    // The callback captures this and may run as soon as Subscribe is called, even while the
    // constructor is still running. The object must therefore stay where it was built, which the
    // mutex member ensures by making it neither copyable nor movable.
    explicit RoundTripMetrics(const tavrin::protocol::telemetry::ITelemetryMetricObserver& observer)
        : subscription_(observer.ObserveMetric(TelemetryTimeSeriesType::RoundTripTime)
                            ->Subscribe(observable::Subscriber<TelemetryMetric, std::exception>(
                                [this](const TelemetryMetric& metric) {
                                    std::lock_guard<std::mutex> lock(mutex_);
                                    metrics_.push_back(metric);
                                }))) {}

    std::vector<TelemetryMetric> Metrics() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return metrics_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<TelemetryMetric> metrics_;
    // Declared last on purpose: members are built in order and destroyed in reverse, so the mutex
    // and the vector exist before the first callback and outlast the subscription.
    const std::unique_ptr<disposable::IDisposable> subscription_;
};

// A log record as the logging core hands it to a sink.
class LogRecord final : public logging::ILogRecord {
public:
    LogRecord(logging::LogLevel level, std::string message) : level_(level), message_(std::move(message)) {}

    // The optional references returned by these getters point into this object, so a record must
    // outlive the use a sink makes of them. The tests pass temporaries, which live until the
    // Consume call returns.
    boost::optional<const std::string&> GetChannel() const override { return channel_; }
    const std::string& GetScope() const override { return scope_; }
    boost::optional<const boost::posix_time::ptime&> GetTimeStamp() const override { return time_; }
    boost::optional<const logging::LogLevel&> GetLogLevel() const override { return level_; }
    boost::optional<uint32_t> GetLogKey() const override { return boost::none; }
    const std::string& GetFormattedMessage() const override { return message_; }
    boost::optional<const std::string&> GetRawMessage() const override { return message_; }

private:
    const logging::LogLevel level_;
    const std::string message_;
    const std::string channel_ = "TelemetryTest";
    const std::string scope_;
    const boost::posix_time::ptime time_ = boost::posix_time::microsec_clock::universal_time();
};

// Builds sessions whose telemetry services can be watched from outside. Call RecordedSession
// first, then Initialize, and use Registry() or logSink_ after that, because they are filled by a
// callback that the session runs with its context. recorded_ and logSink_ hold what the latest
// such callback stored.
class KovraServerTelemetryTest : public SessionFixture {
protected:
    // A session whose context's registry is recorded; the context's metric observer in *observer.
    std::shared_ptr<KovraServer> RecordedSession(
        std::shared_ptr<const tavrin::protocol::telemetry::ITelemetryMetricObserver>* observer) {
        const auto disposables = std::make_shared<const disposable::DisposableFactory>();
        const auto observables = std::make_shared<observable::ObservableFactory>(
            std::make_shared<observable::ObservableUtilities>(disposables), disposables);
        // The members are copied into locals so that the callback below shares ownership of them
        // and does not capture the fixture itself.
        const auto timers = timers_;
        const auto recorded = recorded_;
        const auto logSink = logSink_;
        // The callback receives the session's context and returns the services the session is to
        // use. It keeps observer as a raw pointer, so the caller's variable must still exist when
        // the callback runs; the tests keep it as a local and read it after Initialize.
        auto session = std::make_shared<KovraServer>(
            system::Uri(backend_->GetBaseUri()), provider_, observables,
            std::make_shared<const api::common::ObservablePropertyFactory>(observables),
            [timers, recorded, logSink, observer](const std::shared_ptr<api::kovra::ISdkContext>& context) {
                auto services = api::kovra::KovraSessionServices::ForContext(context);
                services.timerFactory = timers;
                *recorded = std::make_shared<RecordingRegistry>(services.telemetryEventNotifierRegistry);
                services.telemetryEventNotifierRegistry = *recorded;
                *observer = services.telemetryMetricObserver;
                *logSink = context->GetTelemetryLogSink();
                return services;
            });
        sessions_.push_back(session);
        return session;
    }

    // Dereferences the box and then the pointer in it, which is null until the session's callback
    // has run, so this is valid after Initialize and not before.
    RecordingRegistry& Registry() const { return **recorded_; }

    // A provider of this suite's own whose contexts upload their telemetry to the backend (under
    // "/telemetry"); the other suites' contexts keep the default backend URI.
    static std::shared_ptr<api::SdkContextProvider> UploadingProvider() {
        // Runs while the fixture object is being built, as the initialiser of provider_, so
        // backend_ must already be up and know its base URI. The option is added before the
        // provider is handed to any session.
        auto provider = std::make_shared<api::SdkContextProvider>();
        provider->AddProgramOptions({"--kovra-uri", backend_->GetBaseUri()});
        return provider;
    }

    const std::shared_ptr<api::SdkContextProvider> provider_ = UploadingProvider();

    // A shared box around a shared pointer: the callback holds the box by value and fills it
    // later, and the fixture sees the result through the same box.
    const std::shared_ptr<std::shared_ptr<RecordingRegistry>> recorded_ =
        std::make_shared<std::shared_ptr<RecordingRegistry>>();
    // Weak: the sink holds the context's upload machinery, which must go with the context.
    const std::shared_ptr<std::weak_ptr<tavrin::protocol::telemetry::TelemetryLogSink>> logSink_ =
        std::make_shared<std::weak_ptr<tavrin::protocol::telemetry::TelemetryLogSink>>();
};

// Checks when the session's notifier comes and goes, and what its metrics carry. It is registered
// once at Initialize, before an id exists, can be looked up by id after Start, survives Stop and
// is removed by Shutdown. Each metric seen must have the session id, no stream id and a
// whole-number value.
TEST_F(KovraServerTelemetryTest, TheSessionsMetricsWaitForItsBackendSessionIdAndKeepNoSecret) {
    std::shared_ptr<const tavrin::protocol::telemetry::ITelemetryMetricObserver> observer;
    const auto session = RecordedSession(&observer);
    session->Initialize(Options());
    ASSERT_TRUE(observer);
    // Subscribed after Initialize but before Start, so that the metrics measured while the session
    // connects are caught.
    const RoundTripMetrics metrics(*observer);
    // The whole list is compared, so Initialize must make exactly this one call on the registry.
    EXPECT_EQ(Registry().Calls(), std::vector<std::string>{"session from its ids"});

    Answers started;
    const std::string token = AuthToken();
    session->Start(token, started.Authentication(), started.Event("online"), nullptr);
    const auto answer = started.Wait();
    ASSERT_EQ(answer.status, RequestStatus::kOk);
    const std::string sessionId = answer.text;
    EXPECT_EQ(started.Wait(2).text, "online");

    // The socket's opening time, measured before the backend named the session, carries that name.
    const auto isSocketOpening = [](const TelemetryMetric& metric) {
        return metric.kind == TelemetryMetricKind::Https && metric.resource && metric.resource->rfind("wss://", 0) == 0;
    };
    // Waiting for this metric also keeps the loop below from passing on an empty list.
    ASSERT_TRUE(tavrin::test::WaitUntil([&] {
        for (const auto& metric : metrics.Metrics()) {
            if (isSocketOpening(metric)) {
                return true;
            }
        }
        return false;
    }));
    for (const auto& metric : metrics.Metrics()) {
        std::ostringstream printed;
        // The metric's printed form is what gets searched for the token and the secret below, so
        // it shows whether a value would leak wherever a metric is printed.
        printed << metric;
        EXPECT_EQ(metric.sessionId, std::optional<std::string>(sessionId)) << printed.str();
        EXPECT_FALSE(metric.streamId) << printed.str();
        EXPECT_TRUE(metric.value && std::holds_alternative<uint64_t>(*metric.value)) << printed.str();
        EXPECT_EQ(printed.str().find(token), std::string::npos) << printed.str();
        EXPECT_EQ(printed.str().find(backend_->GetSecret()), std::string::npos) << printed.str();
    }
    EXPECT_TRUE(Registry().GetSessionTelemetryEventNotifier(sessionId));
    {
        // The log records are tagged with the session id while the session is started.
        const auto sink = logSink_->lock();
        ASSERT_TRUE(sink);
        EXPECT_EQ(sink->GetSessionId(), std::optional<std::string>(sessionId));
        session->Stop();
        // The id is cleared some time after Stop is called, so it is polled for rather than read
        // at once.
        EXPECT_TRUE(tavrin::test::WaitUntil([&] { return !sink->GetSessionId(); }));
    }
    EXPECT_TRUE(Registry().GetSessionTelemetryEventNotifier(sessionId)) << "stopping is not shutting down";

    session->Shutdown();
    // Read without waiting: the removal must be recorded by the time Shutdown returns, and nothing
    // may be recorded after it.
    EXPECT_EQ(Registry().Calls().back(), "remove session " + sessionId);
    EXPECT_ANY_THROW(Registry().GetSessionTelemetryEventNotifier(sessionId));
}

// Follows three streams in one session: a published one, a subscription that fails and one that
// succeeds. Each must be registered under its own id and removed when it ends, after which looking
// it up throws. Streams() lists them in the order of registration, so they are found at index 0, 1
// and 2.
TEST_F(KovraServerTelemetryTest, EachStreamHasANotifierUnderItsIdUntilItEnds) {
    std::shared_ptr<const tavrin::protocol::telemetry::ITelemetryMetricObserver> observer;
    const auto session = RecordedSession(&observer);
    session->Initialize(Options());
    Answers started;
    session->Start(AuthToken(), started.Authentication(), nullptr, nullptr);
    const auto startAnswer = started.Wait();
    ASSERT_EQ(startAnswer.status, RequestStatus::kOk);
    const std::string sessionId = startAnswer.text;

    std::shared_ptr<tavrin::kovra::Publisher> publisher;
    const std::string origin = PublishRemote(session, sessionId, &publisher);
    ASSERT_FALSE(origin.empty());
    EXPECT_TRUE(Registry().Saw("stream " + sessionId + " " + origin));
    EXPECT_TRUE(Registry().GetStreamTelemetryEventNotifier(origin));

    // A subscription whose offer cannot be read gives its stream's notifier up with it.
    testbackend::FaultKnobs broken;
    // The fault applies to the stream set-up request, so it is put in place after publishing and
    // taken away before the second subscription, which has to succeed.
    broken.requestType = "kovra.SetupStream";
    broken.brokenOffer = true;
    backend_->SetFaults(broken);
    tavrin::kovra::SubscribeOptions options;
    options.OriginStreamId = origin;
    Answers failed;
    session->Subscribe(StreamToken(sessionId, origin), failed.Subscription(), options);
    EXPECT_EQ(failed.Wait().status, RequestStatus::kFailed);
    backend_->SetFaults(testbackend::FaultKnobs());
    // Two entries: the published stream and the failed subscription. The count shows that the
    // failure came after the stream had been registered, since otherwise there would be no
    // notifier to give up.
    ASSERT_EQ(Registry().Streams().size(), 2u);
    const std::string failedStream = Registry().Streams()[1];
    EXPECT_TRUE(Registry().Saw("remove stream " + failedStream));
    EXPECT_ANY_THROW(Registry().GetStreamTelemetryEventNotifier(failedStream));

    Answers subscribed;
    session->Subscribe(StreamToken(sessionId, origin), subscribed.Subscription(), options);
    const auto answer = subscribed.Wait();
    ASSERT_EQ(answer.status, RequestStatus::kOk);
    const auto stream = std::static_pointer_cast<tavrin::kovra::MediaStream>(answer.object);
    ASSERT_EQ(Registry().Streams().size(), 3u);
    const std::string viewed = Registry().Streams()[2];
    // The registration being the last call recorded means that nothing has been removed since the
    // successful subscription.
    EXPECT_EQ(Registry().Calls()[Registry().Calls().size() - 1], "stream " + sessionId + " " + viewed);
    // Events on the viewed stream's notifier are the stream's metrics.
    const RoundTripMetrics metrics(*observer);
    Registry().GetStreamTelemetryEventNotifier(viewed)->Notify(
        tavrin::protocol::telemetry::TelemetryEventType::RoundTripTime);
    ASSERT_EQ(metrics.Metrics().size(), 1u);
    EXPECT_EQ(metrics.Metrics()[0].streamId, std::optional<std::string>(viewed));
    EXPECT_EQ(metrics.Metrics()[0].sessionId, std::optional<std::string>(sessionId));

    stream->Stop("viewer left");
    // Both removals are polled for, because they may follow the Stop call with a delay. The viewer
    // is stopped before the publisher, so each removal can be tied to its own Stop.
    EXPECT_TRUE(tavrin::test::WaitUntil([&] { return Registry().Saw("remove stream " + viewed); }));
    EXPECT_ANY_THROW(Registry().GetStreamTelemetryEventNotifier(viewed));
    publisher->Stop("done");
    EXPECT_TRUE(tavrin::test::WaitUntil([&] { return Registry().Saw("remove stream " + origin); }));
    EXPECT_ANY_THROW(Registry().GetStreamTelemetryEventNotifier(origin));
    session->Shutdown();
}

// What reaches the backend: one POST per batch to "/telemetry/metrics" and "/telemetry/logs" as
// "application/protobuf", each body the serialised batch written as UTF-8 of its Latin-1 reading, and
// answered so that nothing is announced lost.
TEST_F(KovraServerTelemetryTest, TheSessionsMetricsAndLogsReachTheBackendAsProtobufBatches) {
    // The backend is shared: earlier tests' uploads, refused ones among them, are not this test's.
    const auto& uploads = backend_->GetTelemetryUploads();
    // These counts are taken before the session exists, so whatever is listed beyond them arrived
    // during this test.
    const size_t logsBefore = uploads.GetUploads(testbackend::TelemetryUploads::kLogsPath).size();
    const size_t metricsBefore = uploads.GetUploads(testbackend::TelemetryUploads::kMetricsPath).size();
    const auto ownUploads = [&](const std::string& path) {
        auto all = uploads.GetUploads(path);
        const size_t before = path == testbackend::TelemetryUploads::kLogsPath ? logsBefore : metricsBefore;
        // Drops the uploads counted at the start: with 3 before and 5 now, the last 2 remain. The
        // minimum keeps the erase within the list if it should be shorter than the count.
        all.erase(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(before, all.size())));
        return all;
    };
    std::shared_ptr<const tavrin::protocol::telemetry::ITelemetryMetricObserver> observer;
    const auto session = RecordedSession(&observer);
    session->Initialize(Options());
    Answers started;
    const std::string token = AuthToken();
    session->Start(token, started.Authentication(), nullptr, nullptr);
    const auto answer = started.Wait();
    ASSERT_EQ(answer.status, RequestStatus::kOk);
    const std::string sessionId = answer.text;

    // Collects the metric records of this session from the uploads so far. Refused uploads have a
    // negative record count and are skipped, as are batches that do not parse, and records with
    // another session's id are left out.
    const auto metricsOfSession = [&] {
        std::vector<::telemetry::MetricData> records;
        for (const auto& upload : ownUploads(testbackend::TelemetryUploads::kMetricsPath)) {
            ::telemetry::SubmitMetricRecords batch;
            if (upload.records > 0 && batch.ParseFromString(upload.batch)) {
                for (const auto& record : batch.records()) {
                    if (record.sessionid() == sessionId) {
                        records.push_back(record);
                    }
                }
            }
        }
        return records;
    };
    // The socket's opening time, measured as the session started, is among them.
    const auto isSocketOpening = [](const ::telemetry::MetricData& record) {
        return record.metrictype() == ::telemetry::RoundTripTime && record.kind() == "https" &&
               record.resource().rfind("wss://", 0) == 0;
    };
    ASSERT_TRUE(tavrin::test::WaitUntil([&] {
        const auto records = metricsOfSession();
        return std::any_of(records.begin(), records.end(), isSocketOpening);
    }));
    // The pattern must match the whole text: six fraction digits are required and the trailing Z
    // marks UTC.
    const std::regex zulu(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{6}Z)");
    // The uploads are read again here, so records that arrived after the wait are checked as well.
    for (const auto& record : metricsOfSession()) {
        EXPECT_TRUE(std::regex_match(record.timestamp(), zulu)) << record.timestamp();
        EXPECT_EQ(record.environment(), backend_->GetBaseUri());
        EXPECT_EQ(record.version(), buildinfo::BuildInfo::GetBuildInfo()->GetVersion());
        EXPECT_FALSE(record.source().empty());
        EXPECT_GT(record.runtime(), 0.0F);
        EXPECT_TRUE(record.has_value());
    }

    // A warning logged while the session is started goes up with its session id; a second batch a
    // transmission later announces no loss, so the backend's answer to the first counted as stored.
    const auto sink = logSink_->lock();
    ASSERT_TRUE(sink);
    // The records go straight to the sink and carry the channel "TelemetryTest", which tells them
    // apart from the lines the SDK logs itself.
    sink->Consume(LogRecord(logging::LogLevel::Warn, "first line for the backend"));
    sink->Consume(LogRecord(logging::LogLevel::Debug, "below the minimum"));
    // Gathers the records of all this test's log uploads. Unlike the metrics helper it reports a
    // batch that does not parse as a failure, and it does so on each poll that meets one.
    const auto logs = [&] {
        std::vector<::telemetry::LogData> records;
        for (const auto& upload : ownUploads(testbackend::TelemetryUploads::kLogsPath)) {
            ::telemetry::StoreLogRecords batch;
            EXPECT_TRUE(batch.ParseFromString(upload.batch));
            records.insert(records.end(), batch.records().begin(), batch.records().end());
        }
        return records;
    };
    const auto logged = [&](const std::string& message) {
        const auto records = logs();
        return std::find_if(records.begin(), records.end(), [&](const ::telemetry::LogData& record) {
                   return record.message() == message;
               }) != records.end();
    };
    // The second line is logged after the first has arrived at the backend, which is what puts the
    // two into different batches.
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return logged("first line for the backend"); }));
    sink->Consume(LogRecord(logging::LogLevel::Error, "second line for the backend"));
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return logged("second line for the backend"); }));
    // The context's first batch may announce the lines logged before it started, which its stopped
    // producer counted as lost; the batch of the second line, a later one, announces nothing.
    bool secondSeen = false;
    for (const auto& upload : ownUploads(testbackend::TelemetryUploads::kLogsPath)) {
        ::telemetry::StoreLogRecords batch;
        ASSERT_TRUE(batch.ParseFromString(upload.batch));
        const auto& records = batch.records();
        // Batches without the second line are skipped, since an earlier one may rightly announce a
        // loss. secondSeen then makes sure that at least one batch was really examined.
        if (std::none_of(records.begin(), records.end(), [](const ::telemetry::LogData& record) {
                return record.message() == "second line for the backend";
            })) {
            continue;
        }
        secondSeen = true;
        for (const auto& record : records) {
            // "Deleted [" is the text looked for as the announcement of lost records.
            EXPECT_EQ(record.message().find("Deleted ["), std::string::npos) << record.message();
        }
    }
    EXPECT_TRUE(secondSeen);
    // The debug record was consumed before the second line, which has already arrived, so its
    // absence now is not just a matter of it still being on the way.
    for (const auto& record : logs()) {
        EXPECT_NE(record.message(), "below the minimum");
        // The session id, environment and level are checked for the test's own records alone. With
        // the debug line ruled out above, two messages are left, so one comparison is enough to
        // choose the expected level.
        if (record.channel() == "TelemetryTest") {
            EXPECT_EQ(record.sessionid(), sessionId);
            EXPECT_EQ(record.environment(), backend_->GetBaseUri());
            EXPECT_EQ(record.level(), record.message() == "first line for the backend"
                                          ? ::telemetry::LogDataLevelWarn
                                          : ::telemetry::LogDataLevelError);
        }
    }

    // Every upload read by a decoder that knows nothing of the schema: a batch is field 1 repeated,
    // each a nested record; no token or secret is in any body.
    for (const char* path : {testbackend::TelemetryUploads::kMetricsPath, testbackend::TelemetryUploads::kLogsPath}) {
        const auto all = ownUploads(path);
        // Without this check the loop below would pass on no uploads, and all.back() would be
        // undefined on an empty list.
        ASSERT_FALSE(all.empty()) << path;
        for (const auto& upload : all) {
            EXPECT_EQ(upload.contentType, "application/protobuf") << path;
            EXPECT_GT(upload.records, 0) << path;
            EXPECT_EQ(upload.body.find(token), std::string::npos) << path;
            EXPECT_EQ(upload.body.find(backend_->GetSecret()), std::string::npos) << path;
        }
        // Just the newest batch of each path is given to protoc, on its standard input, which
        // saves starting a process for each upload.
        const auto decoded = ::tavrin::test::ExternalProcess::Run({"protoc", "--decode_raw"}, all.back().batch);
        EXPECT_EQ(decoded.exitCode, 0) << decoded.errors;
        // The expected start is a nested message in field 1 whose own first field is number 1 with
        // a plain value; the rest of the output is left open.
        EXPECT_EQ(decoded.output.rfind("1 {\n  1: ", 0), 0u) << decoded.output;
    }
    session->Shutdown();
}

// A record whose text holds every byte value reaches the backend in a batch whose body is the batch's
// serialisation read as Latin-1 and written as UTF-8, so that the backend, decoding it, gets the
// serialised batch back byte for byte.
TEST_F(KovraServerTelemetryTest, ABatchHoldingEveryByteValueReachesTheBackendByteForByte) {
    std::shared_ptr<const tavrin::protocol::telemetry::ITelemetryMetricObserver> observer;
    const auto session = RecordedSession(&observer);
    session->Initialize(Options());
    Answers started;
    session->Start(AuthToken(), started.Authentication(), nullptr, nullptr);
    ASSERT_EQ(started.Wait().status, RequestStatus::kOk);

    std::string every;
    // The counter is an int because a char could not reach 256 to end the loop. The text starts
    // with a zero byte, so it has to be handled as a string with a length throughout.
    for (int byte = 0; byte < 256; ++byte) {
        every.push_back(static_cast<char>(byte));
    }
    const auto sink = logSink_->lock();
    ASSERT_TRUE(sink);
    sink->Consume(LogRecord(logging::LogLevel::Warn, every));
    const auto& uploads = backend_->GetTelemetryUploads();
    std::optional<testbackend::TelemetryUpload> carrying;
    ASSERT_TRUE(tavrin::test::WaitUntil([&] {
        for (const auto& upload : uploads.GetUploads(testbackend::TelemetryUploads::kLogsPath)) {
            // The raw text can be searched for in the serialised batch because protobuf stores a
            // text field as its unchanged bytes after a tag and a length. This also picks out this
            // test's upload among those of earlier tests.
            if (upload.batch.find(every) != std::string::npos) {
                // Copied into the optional so that the upload can still be inspected after the
                // wait has ended.
                carrying = upload;
                return true;
            }
        }
        return false;
    }));
    EXPECT_GT(carrying->records, 0);
    // The body is what iconv makes of the batch's bytes taken as ISO-8859-1.
    const auto utf8 =
        ::tavrin::test::ExternalProcess::Run({"iconv", "-f", "ISO-8859-1", "-t", "UTF-8"}, carrying->batch);
    ASSERT_EQ(utf8.exitCode, 0) << utf8.errors;
    EXPECT_EQ(carrying->body, utf8.output);
    // Two bytes for each of 0x80 and above, one for the others.
    const auto high = std::count_if(carrying->batch.begin(), carrying->batch.end(),
                                    [](char c) { return static_cast<uint8_t>(c) >= 0x80; });
    // The text alone contributes the 128 values from 0x80 to 0xFF; lengths and other fields may
    // add more, hence "at least".
    EXPECT_GE(high, 128);
    // For the 256-byte text on its own this gives 256 + 128 = 384 bytes in the body.
    EXPECT_EQ(carrying->body.size(), carrying->batch.size() + static_cast<size_t>(high));
    // The decoded bytes are a serialised batch, written again to the same bytes, with the record intact.
    ::telemetry::StoreLogRecords batch;
    ASSERT_TRUE(batch.ParseFromString(carrying->batch));
    // Serialising the parsed batch again must give the same bytes, which would fail if the upload
    // held fields out of order or left over at the end.
    EXPECT_EQ(batch.SerializeAsString(), carrying->batch);
    EXPECT_TRUE(std::any_of(batch.records().begin(), batch.records().end(),
                            [&](const ::telemetry::LogData& record) { return record.message() == every; }));
    const auto decoded = ::tavrin::test::ExternalProcess::Run({"protoc", "--decode_raw"}, carrying->batch);
    EXPECT_EQ(decoded.exitCode, 0) << decoded.errors;
    EXPECT_EQ(decoded.output.rfind("1 {\n  1: ", 0), 0u) << decoded.output;
    session->Shutdown();
}

// Bodies that are not UTF-8 of Latin-1 characters, or that decode to no batch, are refused with 400 and
// store no record.
TEST_F(KovraServerTelemetryTest, TheBackendRefusesBodiesThatAreNotABatchInTheUploadForm) {
    struct Case {
        const char* name;
        std::string body;
    };
    // The lengths are given explicitly, so each body is exactly that many raw bytes. By their
    // names, the first three cases fail as text and the last two get past that step and fail as a
    // batch.
    const std::vector<Case> cases = {
        {"a byte that starts no UTF-8 character", std::string("\x0A\x02\xFF\x01", 4)},
        {"a character cut short", std::string("\x0A\x01\xC3", 3)},
        {"a character beyond U+00FF", "\xE2\x82\xAC"},
        {"a record longer than the body", std::string("\x0A\x05\x08\x01", 4)},
        {"a record without its required fields", std::string("\x0A\x02\x08\x02", 4)},
    };
    const auto& uploads = backend_->GetTelemetryUploads();
    for (const char* path : {testbackend::TelemetryUploads::kLogsPath, testbackend::TelemetryUploads::kMetricsPath}) {
        for (const auto& c : cases) {
            // curl reads the body from standard input, and --data-binary sends it unchanged. The
            // response body is thrown away and just the status code is printed, so the output can
            // be compared with "400". As --fail is not given, curl still exits with 0 on a
            // refusal, and a non-zero exit means that the request itself did not go through.
            const auto answer = ::tavrin::test::ExternalProcess::Run(
                {"curl", "--silent", "--show-error", "--cacert", backend_->GetCaBundle(), "--output", "/dev/null",
                 "--write-out", "%{http_code}", "--header", "Content-Type: application/protobuf", "--data-binary", "@-",
                 backend_->GetBaseUri() + path},
                c.body);
            ASSERT_EQ(answer.exitCode, 0) << c.name << ": " << answer.errors;
            EXPECT_EQ(answer.output, "400") << c.name << " " << path;
            const auto all = uploads.GetUploads(path);
            // Searched from the newest upload back, so that an equal body posted earlier to the
            // shared backend is not taken for this one.
            const auto seen = std::find_if(all.rbegin(), all.rend(), [&](const testbackend::TelemetryUpload& upload) {
                return upload.body == c.body;
            });
            ASSERT_NE(seen, all.rend()) << c.name << " " << path;
            // A refused upload is still listed with the body it had, and -1 takes the place of its
            // record count.
            EXPECT_EQ(seen->records, -1) << c.name << " " << path;
        }
    }
}

}  // namespace
}  // namespace test
}  // namespace sdk
}  // namespace tavrin
