#include "Api/Kovra/LoggingMediaStreamTrack.h"

#include "Common/Logging/LogStatement.h"

#include <boost/log/attributes/named_scope.hpp>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

LoggingMediaStreamTrack::LoggingMediaStreamTrack(const std::shared_ptr<tavrin::kovra::MediaStreamTrack>& inner,
                                                 const std::shared_ptr<logging::Logger>& logger)
    : inner_(inner), logger_(logger) {}

void LoggingMediaStreamTrack::SetEnabled(bool enabled) {
    BOOST_LOG_NAMED_SCOPE("MediaStreamTrack::SetEnabled");
    TAVRIN_LOG(logger_, Info) << "+ enabled=[" << enabled << "]";
    inner_->SetEnabled(enabled);
    TAVRIN_LOG(logger_, Info) << "=";
}

bool LoggingMediaStreamTrack::IsEnabled() const {
    BOOST_LOG_NAMED_SCOPE("MediaStreamTrack::IsEnabled");
    TAVRIN_LOG(logger_, Info) << "+";
    const bool enabled = inner_->IsEnabled();
    TAVRIN_LOG(logger_, Info) << "= > [" << enabled << "]";
    return enabled;
}

std::unique_ptr<tavrin::common::Disposable> LoggingMediaStreamTrack::LimitBandwidth(uint64_t bandwidthLimitInBps) {
    BOOST_LOG_NAMED_SCOPE("MediaStreamTrack::LimitBandwidth");
    TAVRIN_LOG(logger_, Info) << "+ bandwidthLimitInBps=[" << bandwidthLimitInBps << "]";
    auto limit = inner_->LimitBandwidth(bandwidthLimitInBps);
    TAVRIN_LOG(logger_, Info) << "=";
    return limit;
}

void LoggingMediaStreamTrack::Print(std::ostream* stream) const {
    *stream << inner_;
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin

namespace std {

std::ostream& operator<<(std::ostream& stream, const std::shared_ptr<tavrin::kovra::MediaStreamTrack>& track) {
    if (const auto* decorator = dynamic_cast<const tavrin::sdk::api::kovra::LoggingMediaStreamTrack*>(track.get())) {
        return stream << decorator->GetInner();
    }
    return stream << "MediaStreamTrack[Pointer=" << static_cast<const void*>(track.get()) << "]";
}

}  // namespace std
