/*
 * Decorates another render device: it logs the first payload rendered, with the calling thread's
 * name, and forwards each payload to the wrapped device.
 */
#include "Media/LoggingRenderDevice.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Threading/Thread.h"
#include "Pipeline/Payload.h"

#include <boost/core/demangle.hpp>

#include <thread>
#include <typeinfo>

namespace tavrin {
namespace media {

void LoggingRenderDevice::Render(const std::shared_ptr<pipeline::Payload>& payload) {
    // exchange returns the previous value, so just the first call sees false and logs; the flag is
    // never reset here.
    if (!firstRenderLogged_.exchange(true)) {
        TAVRIN_LOG(logger_, Debug) << "On thread ["
                                   << threading::Thread::GetThreadNameWithId(std::this_thread::get_id()) << "] ["
                                   << *this << "]: Render [" << *payload << "]";
    }
    renderDevice_->Render(payload);
}

void LoggingRenderDevice::Print(std::ostream* stream) const {
    // Through this reference typeid reports the concrete device's type, not IRenderDevice.
    const IRenderDevice& device = *renderDevice_;
    *stream << "LoggingRenderDevice[this=" << static_cast<const void*>(this)
            << ", renderDevice=" << boost::core::demangle(typeid(device).name()) << "]";
}

}  // namespace media
}  // namespace tavrin
