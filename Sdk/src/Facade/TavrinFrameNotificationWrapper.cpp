#include "Sdk/Facade/TavrinFrameNotificationWrapper.h"

#include "Sdk/Facade/TavrinMediaFormatConverter.h"

#include "Common/System/Checks.h"
#include "Facade/FacadeDelivery.h"

namespace tavrin {
namespace facade {

namespace {

constexpr const char* kFrameNotificationWrapperRead = "TavrinFrameNotificationWrapper::read:";
constexpr const char* kFrameNotificationWrapperReadWithFormat = "TavrinFrameNotificationWrapper::readWithFormat:";

}  // namespace

void TavrinFrameNotificationWrapper::read(const ReadCallback& callback) const {
    const tavrin::kovra::FrameNotification& notification = Current();
    // A read whose frame nobody receives is refused rather than handed to the core.
    if (!callback) {
        FacadeDelivery::RefuseNull(kFrameNotificationWrapperRead, "callback");
    }
    notification.Read(callback);
}

void TavrinFrameNotificationWrapper::readWithFormat(TavrinMediaFormat format, const ReadCallback& callback) const {
    const tavrin::kovra::FrameNotification& notification = Current();
    const tavrin::kovra::MediaFormat coreFormat = TavrinMediaFormatConverter::fromObjCEnum(format);
    if (!callback) {
        FacadeDelivery::RefuseNull(kFrameNotificationWrapperReadWithFormat, "callback");
    }
    notification.Read(coreFormat, callback);
}

void TavrinFrameNotificationWrapper::write(media::NativeFrame* frame) const {
    Current().Write(frame);
}

void TavrinFrameNotificationWrapper::drop() const {
    Current().Drop();
}

const tavrin::kovra::FrameNotification& TavrinFrameNotificationWrapper::Current() const {
    // Only the delivering thread sees its frame: on any other the notification may end at any moment.
    const bool delivering = deliveringThread_.load() == std::this_thread::get_id();
    const tavrin::kovra::FrameNotification* notification = delivering ? frameNotification_.load() : nullptr;
    TAVRIN_CHECK(notification != nullptr, "No frame notification object set");
    return *notification;
}

}  // namespace facade
}  // namespace tavrin
