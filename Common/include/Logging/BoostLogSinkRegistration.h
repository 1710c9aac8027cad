#pragma once

#include "Common/Logging/BoostSinkAdapter.h"
#include "Common/Logging/IBoostLogSinkRegistration.h"

#include <boost/log/core/core.hpp>
#include <boost/log/sinks/async_frontend.hpp>
#include <boost/log/sinks/sink.hpp>
#include <boost/shared_ptr.hpp>

namespace tavrin {
namespace logging {

// Holds one sink of the core: its frontend and its backend. Destruction takes the sink out of the
// core, stops an asynchronous frontend's feeding thread and writes the records it still queues; a
// sink of the program's own then receives nothing more, even from records that other threads opened
// before the removal.
template <typename Backend>
class BoostLogSinkRegistration : public IBoostLogSinkRegistration {
public:
    template <typename Frontend>
    BoostLogSinkRegistration(const boost::shared_ptr<Frontend>& frontend, const boost::shared_ptr<Backend>& backend)
        : frontend_(frontend), backend_(backend), stop_(&StopFrontend<Frontend>) {}

    BoostLogSinkRegistration(const BoostLogSinkRegistration&) = delete;
    BoostLogSinkRegistration& operator=(const BoostLogSinkRegistration&) = delete;

    ~BoostLogSinkRegistration() override {
        RemoveFromCore();
        stop_(*frontend_);
        Close(*backend_);
    }

    void RemoveFromCore() override { boost::log::core::get()->remove_sink(frontend_); }

private:
    // A record opened before the removal may reach the frontend later: the closed adapter drops it.
    static void Close(BoostSinkAdapter& adapter) { adapter.Close(); }

    template <typename OtherBackend>
    static void Close(OtherBackend& /*backend*/) {}

    template <typename Frontend>
    static void StopFrontend(boost::log::sinks::sink& frontend) {
        Stop(static_cast<Frontend&>(frontend));
    }

    template <typename AsynchronousBackend, typename Queue>
    static void Stop(boost::log::sinks::asynchronous_sink<AsynchronousBackend, Queue>& frontend) {
        frontend.stop();
        frontend.flush();
    }

    template <typename SynchronousFrontend>
    static void Stop(SynchronousFrontend& frontend) {
        frontend.flush();
    }

    const boost::shared_ptr<boost::log::sinks::sink> frontend_;
    const boost::shared_ptr<Backend> backend_;
    void (*const stop_)(boost::log::sinks::sink&);
};

}  // namespace logging
}  // namespace tavrin
