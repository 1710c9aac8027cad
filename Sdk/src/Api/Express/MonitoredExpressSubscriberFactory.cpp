/*
 * Builds a data monitor for a subscriber from the shared timers, factories and logger, then
 * returns the subscriber wrapped together with that monitor.
 */
#include "Api/Express/MonitoredExpressSubscriberFactory.h"

#include "Api/Express/ExpressSubscriberMonitor.h"
#include "Api/Express/MonitoredExpressSubscriber.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

std::shared_ptr<tavrin::express::ExpressSubscriber> MonitoredExpressSubscriberFactory::CreateMonitoredExpressSubscriber(
    const std::shared_ptr<tavrin::express::ExpressSubscriber>& subscriber,
    const std::shared_ptr<tavrin::kovra::MediaStream>& mediaStream,
    const std::shared_ptr<const api::protocol::IProtocol>& protocol) const {
    // The monitor is given the bare subscriber, not the wrapper, which does not exist yet and
    // needs the monitor for its own construction.
    auto monitor = ExpressSubscriberMonitor::CreateExpressSubscriberMonitor(
        subscriber, mediaStream, protocol, timerFactory_, disposableFactory_, observableFactory_, logger_);
    return MonitoredExpressSubscriber::CreateMonitoredExpressSubscriber(subscriber, std::move(monitor));
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
