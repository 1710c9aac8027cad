#include "Sdk/Facade/TavrinPublisherWrapper.h"

#include "Sdk/Facade/TavrinDataQualityReasonConverter.h"
#include "Sdk/Facade/TavrinDataQualityStatusConverter.h"
#include "Sdk/Facade/TavrinDisposableWrapper.h"
#include "Sdk/Facade/TavrinObservableWrapper.h"
#include "Sdk/Facade/TavrinStreamEndedReasonConverter.h"
#include "Sdk/Facade/TavrinStringHelper.h"

#include "Facade/FacadeDelivery.h"
#include "Facade/TavrinArgumentCheck.h"

namespace tavrin {
namespace facade {

TavrinPublisherWrapper::TavrinPublisherWrapper(std::shared_ptr<tavrin::kovra::Publisher> publisher)
    : wrappedPublisher_(std::move(publisher)) {
    TAVRIN_FACADE_CHECK_NOT_NULL(wrappedPublisher_, "publisher", Error);
}

void TavrinPublisherWrapper::stop() {
    wrappedPublisher_->Stop("");
}

void TavrinPublisherWrapper::stop(const TavrinString& reason) {
    wrappedPublisher_->Stop(TavrinStringHelper::toUtf8(reason));
}

void TavrinPublisherWrapper::setPublisherEndedCallback(const PublisherEndedCallback& callback) {
    if (!callback) {
        wrappedPublisher_->SetPublisherEndedCallback(nullptr);
        return;
    }
    wrappedPublisher_->SetPublisherEndedCallback([callback](const std::shared_ptr<tavrin::kovra::Publisher>& publisher,
                                                            tavrin::kovra::StreamEndedReason reason,
                                                            const std::string& reasonDescription) {
        FacadeDelivery::Deliver("TavrinPublisherWrapper::setPublisherEndedCallback", [&] {
            auto wrapper = std::make_shared<TavrinPublisherWrapper>(publisher);
            const auto publicReason = TavrinStreamEndedReasonConverter::fromCppEnum(reason);
            auto text = TavrinStringHelper::fromUtf8(reasonDescription);
            return [&callback, wrapper, publicReason, text] { callback(wrapper, publicReason, text); };
        });
    });
}

void TavrinPublisherWrapper::setDataQualityChangedCallback(const DataQualityChangedCallback& callback) {
    if (!callback) {
        wrappedPublisher_->SetDataQualityChangedCallback(nullptr);
        return;
    }
    wrappedPublisher_->SetDataQualityChangedCallback(
        [callback](const std::shared_ptr<tavrin::kovra::Publisher>& publisher,
                   const tavrin::kovra::DataQualityStatus& status, const tavrin::kovra::DataQualityReason& reason) {
            FacadeDelivery::Deliver("TavrinPublisherWrapper::setDataQualityChangedCallback", [&] {
                auto wrapper = std::make_shared<TavrinPublisherWrapper>(publisher);
                const auto publicStatus = TavrinDataQualityStatusConverter::fromCppEnum(status);
                const auto publicReason = TavrinDataQualityReasonConverter::fromCppEnum(reason);
                return
                    [&callback, wrapper, publicStatus, publicReason] { callback(wrapper, publicStatus, publicReason); };
            });
        });
}

std::shared_ptr<TavrinDisposableWrapper> TavrinPublisherWrapper::limitBandwidth(uint64_t bitsPerSecond) {
    return std::make_shared<TavrinDisposableWrapper>(wrappedPublisher_->LimitBandwidth(bitsPerSecond));
}

std::shared_ptr<TavrinObservablePublisherEndedInfoWrapper> TavrinPublisherWrapper::getObservableEndedInfo() const {
    return std::make_shared<TavrinObservablePublisherEndedInfoWrapper>(wrappedPublisher_->GetObservableEndedInfo());
}

TavrinString TavrinPublisherWrapper::getStreamId() const {
    return FacadeDelivery::TakeUtf8([this] { return wrappedPublisher_->GetStreamId(); });
}

bool TavrinPublisherWrapper::hasEnded() const {
    return wrappedPublisher_->HasEnded();
}

}  // namespace facade
}  // namespace tavrin
