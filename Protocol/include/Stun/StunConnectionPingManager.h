/*
 * Keeps established connections under check and records how long their round trips take.
 * Connections coming and going arrive from the connection manager, and round trips from each
 * connection's own event. A single timer serves all connections of the socket, and a tick counter
 * thins its expiries out to the regular rate when nothing calls for the fast one. The timer state,
 * the counter and the last-added time have no lock and rely on the dispatcher thread.
 */
#pragma once

#include "Common/Container/ThreadsafeLookupTable.h"
#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/DisposableList.h"
#include "Common/Environment/ITimeProvider.h"
#include "Common/Environment/ITimer.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/ISocketReaderWriter.h"
#include "Common/Network/ITimerFactory.h"
#include "Common/Statistics/ITimeSeries.h"
#include "Common/Statistics/PointFactory.h"
#include "Common/Statistics/TimeSeriesBuilderFactory.h"
#include "Common/System/SharedPointerHash.h"
#include "Common/Threading/ThreadAsserter.h"
#include "Protocol/Stun/IStunConnectionManager.h"
#include "Protocol/Stun/StunConnectionFactory.h"
#include "Protocol/Stun/StunIceHandshakeHandler.h"

#include <cstdint>
#include <memory>

#include <boost/optional.hpp>

namespace tavrin {
namespace protocol {
namespace stun {

// Keeps the connections of one socket checked from one 500 ms timer: every expiry during the 10 s after
// a connection was taken on and while a response is overdue, every sixth expiry (3 s) otherwise. Records
// every round trip in the connection's "StunRoundTripTime" series. The timer only hands its expiries to
// the socket's dispatcher, where all the work runs.
class StunConnectionPingManager : public std::enable_shared_from_this<StunConnectionPingManager> {
public:
    using TimeSeriesTable =
        container::ThreadsafeLookupTable<std::shared_ptr<StunConnection>, std::shared_ptr<statistics::ITimeSeries>>;

    static constexpr std::chrono::microseconds kPingInterval{500000};
    // 10000000 / 500000 = 20 timer intervals at the fast rate after a connection is added.
    static constexpr StunMessageDuration kNewConnectionWindow{10000000};
    static constexpr StunMessageDuration kOverdueLimit{5000000};
    static constexpr StunMessageDuration kRecentSelection{5000000};
    // Counted in timer expiries, so the regular period follows kPingInterval: 6 x 500 ms = 3 s. Of
    // the 60 expiries in 30 s, 10 lead to a regular check.
    static constexpr uint64_t kRegularPingTicks = 6;

    static std::shared_ptr<StunConnectionPingManager> CreateStunConnectionPingManager(
        const std::shared_ptr<network::ISocketReaderWriter>& socket,
        const std::shared_ptr<StunIceHandshakeHandler>& handshakeHandler,
        const std::shared_ptr<IStunConnectionManager>& connectionManager,
        const std::shared_ptr<const StunConnectionFactory>& connectionFactory,
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
        const std::shared_ptr<const statistics::PointFactory>& pointFactory,
        const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<network::ITimerFactory>& timerFactory,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<logging::Logger>& logger);

    StunConnectionPingManager(
        const std::shared_ptr<network::ISocketReaderWriter>& socket,
        const std::shared_ptr<StunIceHandshakeHandler>& handshakeHandler,
        const std::shared_ptr<IStunConnectionManager>& connectionManager,
        const std::shared_ptr<const StunConnectionFactory>& connectionFactory,
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
        const std::shared_ptr<const statistics::PointFactory>& pointFactory,
        const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<network::ITimerFactory>& timerFactory,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<logging::Logger>& logger);
    ~StunConnectionPingManager();

    // Needs a shared_ptr that already owns the object, since shared_from_this cannot be used
    // during construction.
    void Initialize();
    void StunConnectionAdded(const std::shared_ptr<StunConnection>& connection);
    void StunConnectionRemoved(const std::shared_ptr<StunConnection>& connection);
    // Has the signature of StunConnection's roundTripTimeEvent, which is raised on the
    // connection's owner thread for each matched response.
    void StunPingPongMatch(const std::shared_ptr<StunConnection>& connection, const StunMessageDuration& roundTripTime);
    // One expiry, on the socket's dispatcher.
    void TimerHandler(const std::shared_ptr<environment::ITimer>& timer);
    // Takes no connection, unlike its counterpart for candidate pairs, because the one timer
    // serves them all.
    void EndPinging();

    // The live table, not a copy: entries may come and go while a caller reads it, and the
    // reference is good only as long as this manager exists.
    const TimeSeriesTable& GetStunConnectionTimeSeries() const { return stunConnectionTimeSeries_; }

private:
    // Gives one answer for the whole collection, as a single timer sets the pace: one connection
    // that needs the fast rate is enough to bring it about.
    bool ShouldFastPing(const std::shared_ptr<StunConnectionCollection>& collection);

    const std::shared_ptr<network::ISocketReaderWriter> socket_;
    const std::shared_ptr<StunIceHandshakeHandler> stunIceHandshakeHandler_;
    const std::shared_ptr<IStunConnectionManager> stunConnectionManager_;
    const std::shared_ptr<const StunConnectionFactory> stunConnectionFactory_;
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory> timeSeriesBuilderFactory_;
    const std::shared_ptr<const statistics::PointFactory> pointFactory_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<network::ITimerFactory> timerFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    tavrin::threading::ThreadAsserter threadAsserter_;
    disposable::DisposableList disposables_;
    std::shared_ptr<environment::ITimer> pingTimer_;
    // A timer never started does not report itself stopped everywhere: the manager keeps its own flag.
    bool pingTimerRunning_ = false;
    // Keyed by the connection itself, so an entry keeps its connection alive until it is removed.
    TimeSeriesTable stunConnectionTimeSeries_{19};
    // One time for all connections, empty until the first is added. With one added at 100 s and
    // another at 104 s, the fast window ends at 114 s, not 110 s.
    boost::optional<StunMessageTime> lastStunConnectionAddedTime_;
    // At two expiries a second, 64 bits do not overflow in practice.
    uint64_t timerTickCount_ = 0;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
