#pragma once

#include <memory>

namespace tavrin {
namespace facade {

class TavrinKovraExpressOptions;
class TavrinKovraExpressOptionsBuilder;
class TavrinKovraExpressWrapper;
class TavrinKovraWrapper;
class TavrinMonitorOptionsBuilder;
class TavrinPublishOptionsBuilder;
class TavrinPublishRemoteOptionsBuilder;
class TavrinSubscribeOptionsBuilder;

// Makes session Express objects.
class TavrinKovraExpressFactory {
public:
    // On a new session for the options' backend. Absent options throw the invalid-argument exception; null
    // when the failure went to the options' unrecoverable-error callback.
    static std::shared_ptr<TavrinKovraExpressWrapper> createKovraExpress(
        const std::shared_ptr<TavrinKovraExpressOptions>& options);
    // On the given session; absent options or session throw the invalid-argument exception.
    static std::shared_ptr<TavrinKovraExpressWrapper> createKovraExpress(
        const std::shared_ptr<TavrinKovraExpressOptions>& options, const std::shared_ptr<TavrinKovraWrapper>& kovra);
    // Empty builders; the monitor's holds its defaults.
    static std::shared_ptr<TavrinKovraExpressOptionsBuilder> createKovraExpressOptionsBuilder();
    static std::shared_ptr<TavrinMonitorOptionsBuilder> createMonitorOptionsBuilder();
    static std::shared_ptr<TavrinPublishOptionsBuilder> createPublishOptionsBuilder();
    static std::shared_ptr<TavrinPublishRemoteOptionsBuilder> createPublishRemoteOptionsBuilder();
    static std::shared_ptr<TavrinSubscribeOptionsBuilder> createSubscribeOptionsBuilder();
};

}  // namespace facade
}  // namespace tavrin
