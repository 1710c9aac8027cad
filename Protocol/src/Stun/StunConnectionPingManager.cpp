#include "Protocol/Stun/StunConnectionPingManager.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Statistics/TimeSeriesLookupKey.h"
#include "Common/System/Checks.h"

#include <chrono>
#include <sstream>

namespace tavrin {
namespace protocol {
namespace stun {
namespace {

constexpr std::chrono::seconds kLogThrottle{2};
constexpr char kSeriesName[] = "StunRoundTripTime";

template <typename T>
std::string ToText(const T& value) {
    std::ostringstream stream;
    stream << value;
    return stream.str();
}

}  // namespace

std::shared_ptr<StunConnectionPingManager> StunConnectionPingManager::CreateStunConnectionPingManager(
    const std::shared_ptr<network::ISocketReaderWriter>& socket,
    const std::shared_ptr<StunIceHandshakeHandler>& handshakeHandler,
    const std::shared_ptr<IStunConnectionManager>& connectionManager,
    const std::shared_ptr<const StunConnectionFactory>& connectionFactory,
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
    const std::shared_ptr<const statistics::PointFactory>& pointFactory,
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<network::ITimerFactory>& timerFactory,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
    const std::shared_ptr<logging::Logger>& logger) {
    auto manager = std::make_shared<StunConnectionPingManager>(
        socket, handshakeHandler, connectionManager, connectionFactory, timeSeriesBuilderFactory, pointFactory,
        timeProvider, timerFactory, disposableFactory, logger);
    manager->Initialize();
    return manager;
}

StunConnectionPingManager::StunConnectionPingManager(
    const std::shared_ptr<network::ISocketReaderWriter>& socket,
    const std::shared_ptr<StunIceHandshakeHandler>& handshakeHandler,
    const std::shared_ptr<IStunConnectionManager>& connectionManager,
    const std::shared_ptr<const StunConnectionFactory>& connectionFactory,
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
    const std::shared_ptr<const statistics::PointFactory>& pointFactory,
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<network::ITimerFactory>& timerFactory,
    const std::shared_ptr<const disposable::DisposableFactory>&, const std::shared_ptr<logging::Logger>& logger)
    : socket_(socket),
      stunIceHandshakeHandler_(handshakeHandler),
      stunConnectionManager_(connectionManager),
      stunConnectionFactory_(connectionFactory),
      timeSeriesBuilderFactory_(timeSeriesBuilderFactory),
      pointFactory_(pointFactory),
      timeProvider_(timeProvider),
      timerFactory_(timerFactory),
      logger_(logger),
      pingTimer_(timerFactory->CreateTimer(std::chrono::microseconds(0), kPingInterval,
                                           "StunConnectionPingManager::StunConnectionAdded::timer")) {}

StunConnectionPingManager::~StunConnectionPingManager() {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    EndPinging();
    TAVRIN_LOG(logger_, Info) << "Ending StunConnectionPingManager for [" << *socket_ << "]";
    disposables_.Dispose();
}

void StunConnectionPingManager::Initialize() {
    const std::weak_ptr<StunConnectionPingManager> weak = shared_from_this();
    disposables_.AddDisposable(stunConnectionManager_->RegisterStunConnectionAddedHandler(
        StunConnectionCollection::StunConnectionEvent::CreateEventListener(
            &StunConnectionPingManager::StunConnectionAdded, weak)));
    disposables_.AddDisposable(stunConnectionManager_->RegisterStunConnectionRemovedHandler(
        StunConnectionCollection::StunConnectionEvent::CreateEventListener(
            &StunConnectionPingManager::StunConnectionRemoved, weak)));
    const std::weak_ptr<network::ISocketReaderWriter> weakSocket = socket_;
    pingTimer_->RegisterTimeoutHandler([weak, weakSocket](const std::shared_ptr<environment::ITimer>& timer) {
        // The timer's thread only hands the expiry over: connections and collections belong to the socket's.
        const auto socket = weakSocket.lock();
        if (socket == nullptr) {
            return;
        }
        socket->Dispatch(
            [weak, timer]() {
                if (const auto self = weak.lock()) {
                    self->TimerHandler(timer);
                }
            },
            "void tavrin::protocol::stun::StunConnectionPingManager::TimerHandler(const "
            "std::shared_ptr<environment::ITimer> &)");
    });
}

void StunConnectionPingManager::StunConnectionAdded(const std::shared_ptr<StunConnection>& connection) {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    if (connection->GetSocketId() != socket_->GetSocketId()) {
        return;
    }
    if (connection->GetCredentials(StunLocalRemoteType::kLocal).disabled) {
        return;
    }
    TAVRIN_LOG_THROTTLED_SITE(logger_, Debug, kLogThrottle)
        << "Begin pinging connection [" << *connection << "] with socket [" << *socket_ << "]";
    const std::weak_ptr<StunConnectionPingManager> weak = shared_from_this();
    disposables_.AddDisposable(connection->roundTripTimeEvent->AddListener(
        StunConnection::RoundTripTimeEvent::CreateEventListener(&StunConnectionPingManager::StunPingPongMatch, weak),
        ""));
    const auto& pair = **connection->TryGetSenderReceiverSocketAddressPair();
    const auto& remote = pair.GetRemoteEndpoint();
    const auto& local = pair.GetLocalEndpoint();
    const statistics::TimeSeriesLookupKey key =
        statistics::TimeSeriesLookupKey(connection->GetCredentials(StunLocalRemoteType::kLocal).username, kSeriesName) /
        ToText(pair);
    std::shared_ptr<statistics::ITimeSeries> series;
    auto builder = timeSeriesBuilderFactory_->CreateTimeSeriesBuilder();
    builder.WithMetricType(kSeriesName)
        .WithMonitoredResourceType("Stream")
        .WithMetricKind(statistics::MetricKind::GAUGE)
        .WithValueType(statistics::ValueType::INT64)
        .WithUnitType(statistics::UnitType::microseconds)
        .WithMonitoredResourceLabel("networkProtocol", ToText(remote->GetProtocol()))
        .WithMonitoredResourceLabel("remoteAddress", remote->GetIpAddress()->ToString())
        .WithMonitoredResourceLabel("remotePort", ToText(remote->GetPort()))
        .WithMonitoredResourceLabel("localAddress", local->GetIpAddress()->ToString())
        .WithMonitoredResourceLabel("localPort", ToText(local->GetPort()));
    auto registration = builder.BuildTimeSeriesAndAddToRegistry(key, &series);
    if (registration != nullptr) {
        disposables_.AddDisposable(std::move(registration));
    }
    if (series != nullptr) {
        stunConnectionTimeSeries_.Insert(connection, series);
    }
    lastStunConnectionAddedTime_ = timeProvider_->GetSteadyClockTimePoint();
    if (!pingTimerRunning_) {
        pingTimerRunning_ = true;
        pingTimer_->Start();
    }
}

void StunConnectionPingManager::StunConnectionRemoved(const std::shared_ptr<StunConnection>& connection) {
    const std::weak_ptr<StunConnectionPingManager> weak = shared_from_this();
    socket_->Dispatch(
        [weak, connection]() {
            const auto self = weak.lock();
            if (self == nullptr) {
                return;
            }
            TAVRIN_ASSERT_SAME_THREAD(self->threadAsserter_);
            self->stunConnectionTimeSeries_.RemoveMapping(connection);
            if (self->stunConnectionTimeSeries_.Size() == 0) {
                self->EndPinging();
            }
        },
        "void tavrin::protocol::stun::StunConnectionPingManager::StunConnectionRemoved(const "
        "std::shared_ptr<StunConnection> &)");
}

void StunConnectionPingManager::EndPinging() {
    if (!pingTimerRunning_) {
        return;
    }
    TAVRIN_LOG_THROTTLED_SITE(logger_, Debug, kLogThrottle) << "End pinging with socket [" << *socket_ << "]";
    pingTimerRunning_ = false;
    pingTimer_->Stop();
}

void StunConnectionPingManager::StunPingPongMatch(const std::shared_ptr<StunConnection>& connection,
                                                  const StunMessageDuration& roundTripTime) {
    auto pointBuilder = pointFactory_->CreatePointBuilder();
    std::shared_ptr<statistics::ITimeSeries> series;
    if (!stunConnectionTimeSeries_.TryValueFor(connection, &series) || series == nullptr) {
        TAVRIN_DEBUG_ASSERT(false, "Need to be able to find a time series for stun connection [" << *connection << "]");
        return;
    }
    series->AddPoint(pointBuilder.WithIntegerStatsValue(roundTripTime.count()).BuildPoint());
}

void StunConnectionPingManager::TimerHandler(const std::shared_ptr<environment::ITimer>&) {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    if (!pingTimerRunning_) {
        // An expiry handed over before the timer stopped.
        return;
    }
    ++timerTickCount_;
    const StunMessageTime now = timeProvider_->GetSteadyClockTimePoint();
    const StunMessageDuration sinceAdded =
        lastStunConnectionAddedTime_ ? now - *lastStunConnectionAddedTime_ : StunMessageDuration(0);
    const auto collection = stunConnectionManager_->GetStunConnectionCollection();
    const auto& index = collection->GetAddressPairToStunConnection();
    // A ping may register or drop connections (a role switch resends at once): walk a copy.
    std::vector<std::shared_ptr<StunConnection>> connections;
    connections.reserve(index.size());
    for (const auto& entry : index) {
        connections.push_back(entry.second);
    }
    for (const auto& connection : connections) {
        if (connection->GetSocketId() != socket_->GetSocketId()) {
            TAVRIN_LOG(logger_, Debug) << "Ignoring connection [" << connection->GetSocketId()
                                       << "] due to socket mismatch [" << socket_->GetSocketId() << "] with ["
                                       << connections.size() << "] addressPairsToConnections";
            continue;
        }
        if (sinceAdded <= kNewConnectionWindow || ShouldFastPing(collection) ||
            timerTickCount_ % kRegularPingTicks == 0) {
            stunIceHandshakeHandler_->SendBindingRequest(connection, socket_);
        }
    }
}

bool StunConnectionPingManager::ShouldFastPing(const std::shared_ptr<StunConnectionCollection>& collection) {
    const StunMessageTime now = timeProvider_->GetSteadyClockTimePoint();
    bool overdueUnselectedFound = false;
    bool recentlySelected = false;
    std::shared_ptr<StunConnection> worst;
    StunMessageDuration worstOverdue(0);
    const auto counts = [](const StunMessageDuration& overdue) {
        return overdue.count() >= 1 && overdue < kOverdueLimit;
    };
    for (const auto& entry : collection->GetAddressPairToStunConnection()) {
        const auto& connection = entry.second;
        const StunMessageDuration overdue = connection->GetOverdueStunPacketDuration(now);
        StunMessageTime selectedSince;
        if (connection->IsSelected(&selectedSince)) {
            recentlySelected = now - selectedSince <= kRecentSelection;
            if (counts(overdue)) {
                TAVRIN_LOG_THROTTLED_SITE(logger_, Debug, kLogThrottle)
                    << "Fast Pinging due to overdueDuration [" << overdue.count() << "us"
                    << "] on [" << *connection << "]";
                return true;
            }
        } else if (counts(overdue)) {
            overdueUnselectedFound = true;
            if (overdue > worstOverdue) {
                worstOverdue = overdue;
                worst = connection;
            }
        }
    }
    if (overdueUnselectedFound && recentlySelected) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Debug, kLogThrottle)
            << "Fast Pinging due to overdueDuration [" << worstOverdue.count() << "us"
            << "] on [" << *worst << "]";
        return true;
    }
    return false;
}

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
