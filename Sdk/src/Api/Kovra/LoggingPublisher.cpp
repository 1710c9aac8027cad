#include "Api/Kovra/LoggingPublisher.h"

#include "Api/Kovra/DecorateWithLogger.h"
#include "Api/Kovra/StreamEndedReasonHelper.h"

#include "Common/Logging/LogStatement.h"

#include <boost/log/attributes/named_scope.hpp>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {
namespace {

using PublisherPointer = std::shared_ptr<tavrin::kovra::Publisher>;

const char* LoggingPublisherStatusText(tavrin::kovra::DataQualityStatus status) {
    switch (status) {
        case tavrin::kovra::DataQualityStatus::NoData:
            return "NoData";
        case tavrin::kovra::DataQualityStatus::AudioOnly:
            return "AudioOnly";
        case tavrin::kovra::DataQualityStatus::All:
            return "All";
    }
    return "";
}

// A reason from the wire may lie outside the enumeration: the record then shows nothing and the callback runs.
std::string ReasonText(tavrin::kovra::StreamEndedReason reason) {
    const auto value = static_cast<int32_t>(reason);
    if (value < static_cast<int32_t>(tavrin::kovra::StreamEndedReason::Ended) ||
        value > static_cast<int32_t>(tavrin::kovra::StreamEndedReason::KovraStop)) {
        return std::string();
    }
    return StreamEndedReasonHelper::FromStreamEndedReasonToString(reason);
}

}  // namespace

LoggingPublisher::LoggingPublisher(const std::shared_ptr<tavrin::kovra::Publisher>& inner,
                                   const std::shared_ptr<logging::Logger>& logger)
    : inner_(inner), logger_(logger) {}

std::string LoggingPublisher::GetStreamId() const {
    BOOST_LOG_NAMED_SCOPE("Publisher::GetStreamId");
    TAVRIN_LOG(logger_, Info) << "+";
    std::string streamId = inner_->GetStreamId();
    TAVRIN_LOG(logger_, Info) << "= > [" << streamId << "]";
    return streamId;
}

bool LoggingPublisher::HasEnded() const {
    BOOST_LOG_NAMED_SCOPE("Publisher::HasEnded");
    TAVRIN_LOG(logger_, Info) << "+";
    const bool ended = inner_->HasEnded();
    TAVRIN_LOG(logger_, Info) << "= > [" << ended << "]";
    return ended;
}

void LoggingPublisher::Stop(const std::string& reason) {
    BOOST_LOG_NAMED_SCOPE("Publisher::Stop");
    TAVRIN_LOG(logger_, Info) << "+ reason=[" << reason << "]";
    inner_->Stop(reason);
    TAVRIN_LOG(logger_, Info) << "=";
}

void LoggingPublisher::SetPublisherEndedCallback(const PublisherEndedCallback& callback) {
    BOOST_LOG_NAMED_SCOPE("Publisher::SetPublisherEndedCallback");
    PublisherEndedCallback wrapper;
    if (callback) {
        // Holds the logger and the application's callback only: the publisher may end after this decorator is gone.
        wrapper = [logger = logger_, callback](const PublisherPointer& publisher,
                                               tavrin::kovra::StreamEndedReason reason,
                                               const std::string& reasonDescription) {
            BOOST_LOG_NAMED_SCOPE("Publisher::SetPublisherEndedCallback.PublisherEndedCallback");
            const PublisherPointer decorated = DecorateWithLogger<LoggingPublisher>(publisher, logger);
            TAVRIN_LOG(logger, Info) << "+ publisher=[" << decorated << "], reason=[" << ReasonText(reason)
                                     << "], reasonDescription=[" << reasonDescription << "]";
            callback(decorated, reason, reasonDescription);
            TAVRIN_LOG(logger, Info) << "=";
        };
    }
    TAVRIN_LOG(logger_, Info) << "+ callback=[" << static_cast<bool>(callback) << "]";
    inner_->SetPublisherEndedCallback(wrapper);
    TAVRIN_LOG(logger_, Info) << "=";
}

void LoggingPublisher::SetDataQualityChangedCallback(const DataQualityChangedCallback& callback) {
    BOOST_LOG_NAMED_SCOPE("Publisher::SetDataQualityChangedCallback");
    DataQualityChangedCallback wrapper;
    if (callback) {
        wrapper = [logger = logger_, callback](const PublisherPointer& publisher,
                                               const tavrin::kovra::DataQualityStatus& status,
                                               const tavrin::kovra::DataQualityReason& reason) {
            BOOST_LOG_NAMED_SCOPE("Publisher::SetDataQualityChangedCallback.DataQualityChangedCallback");
            const PublisherPointer decorated = DecorateWithLogger<LoggingPublisher>(publisher, logger);
            TAVRIN_LOG(logger, Info) << "+ publisher=[" << decorated << "], status=["
                                     << LoggingPublisherStatusText(status) << "], reason=[" << reason << "]";
            callback(decorated, status, reason);
            TAVRIN_LOG(logger, Info) << "=";
        };
    }
    TAVRIN_LOG(logger_, Info) << "+ callback=[" << static_cast<bool>(callback) << "]";
    inner_->SetDataQualityChangedCallback(wrapper);
    TAVRIN_LOG(logger_, Info) << "=";
}

std::unique_ptr<tavrin::common::Disposable> LoggingPublisher::LimitBandwidth(uint64_t bandwidthLimitInBps) {
    BOOST_LOG_NAMED_SCOPE("Publisher::LimitBandwidth");
    TAVRIN_LOG(logger_, Info) << "+ bandwidthLimitInBps=[" << bandwidthLimitInBps << "]";
    auto limit = inner_->LimitBandwidth(bandwidthLimitInBps);
    TAVRIN_LOG(logger_, Info) << "=";
    return limit;
}

std::shared_ptr<tavrin::common::Observable<tavrin::kovra::PublisherEndedInfo>>
LoggingPublisher::GetObservableEndedInfo() const {
    BOOST_LOG_NAMED_SCOPE("Publisher::GetObservableEndedInfo");
    TAVRIN_LOG(logger_, Info) << "+";
    auto endedInfo = inner_->GetObservableEndedInfo();
    TAVRIN_LOG(logger_, Info) << "= > [" << static_cast<bool>(endedInfo) << "]";
    return endedInfo;
}

void LoggingPublisher::Print(std::ostream* stream) const {
    *stream << inner_;
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin

namespace std {

std::ostream& operator<<(std::ostream& stream, const std::shared_ptr<tavrin::kovra::Publisher>& publisher) {
    if (const auto* decorator = dynamic_cast<const tavrin::sdk::api::kovra::LoggingPublisher*>(publisher.get())) {
        return stream << decorator->GetInner();
    }
    stream << "Publisher[Pointer=" << static_cast<const void*>(publisher.get());
    if (publisher) {
        stream << ", StreamId=" << publisher->GetStreamId() << ", Ended=" << publisher->HasEnded();
    }
    return stream << "]";
}

}  // namespace std
