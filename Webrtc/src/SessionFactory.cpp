#include "Webrtc/SessionFactory.h"

#include "Common/Logging/Logger.h"

#include <boost/optional.hpp>

namespace tavrin {
namespace webrtc {

SessionFactory::SessionFactory(const std::shared_ptr<disposable::DisposableFactory>& disposableFactory)
    : disposableFactory_(disposableFactory),
      logger_(std::make_shared<logging::Logger>("", boost::optional<uint32_t>(), false)) {}

std::shared_ptr<Session> SessionFactory::CreateSession() {
    return std::make_shared<Session>(nextSessionId_.fetch_add(1), logger_);
}

}  // namespace webrtc
}  // namespace tavrin
