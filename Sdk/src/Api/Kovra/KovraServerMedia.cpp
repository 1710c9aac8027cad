/*
 * Opens local capture and lists the source devices for a session. Both requests do their work on
 * the API dispatcher and answer through a timed wrapper on the callback dispatcher, so a slow
 * device leads to a time-out answer. GetUserMedia leaves the state checks to RunOperation and
 * reports refusals by status; EnumerateSourceDevices makes its own checks, because its callback
 * has no status and an empty list stands for failure as well as for no devices. Opened streams are
 * remembered weakly in the session's shared list, so the list alone does not keep a stream alive.
 */
#include "Api/Kovra/ISdkContext.h"
#include "Api/Kovra/KovraServer.h"
#include "Api/Kovra/KovraServerState.h"
#include "Api/Kovra/OperationCallbacks.h"
#include "Api/Kovra/UserMedia.h"
#include "Api/Kovra/UserMediaStream.h"
#include "Api/Protocol/IProtocol.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Media/ISourceDeviceEnumerator.h"
#include "Media/ISourceDeviceInfo.h"
#include "Peer/MediaObjectFactory.h"
#include "Sdk/Api/Kovra/FacingModeConverter.h"
#include "Sdk/Api/Kovra/MediaTypeConverter.h"
#include "Sdk/Api/Kovra/SourceDeviceTypeConverter.h"
#include "Sdk/Kovra/UserMediaStream.h"

#include <exception>
#include <memory>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

using tavrin::common::RequestStatus;
using tavrin::kovra::StreamEndedReason;

void KovraServer::GetUserMedia(const tavrin::kovra::UserMediaOptions& options, const UserMediaCallback& callback) {
    // Callbacks take the base interface, and the copies in both lambdas keep the session alive
    // while the task is queued.
    const std::shared_ptr<tavrin::kovra::Kovra> kovra = shared_from_this();
    RunOperation(
        "GetUserMedia",
        "virtual void tavrin::sdk::api::kovra::KovraServer::GetUserMedia(const tavrin::kovra::UserMediaOptions "
        "&, const tavrin::kovra::Kovra::UserMediaCallback &)",
        static_cast<bool>(callback), OperationNeeds::kInitialized,
        [kovra, callback](RequestStatus status) { callback(kovra, status, nullptr); },
        [kovra, options, callback](const std::shared_ptr<KovraServer>& self,
                                   const std::shared_ptr<Initialization>& initialization,
                                   const std::shared_ptr<StartState>&) {
            const UserMediaCallback wrapped = OperationCallbacks::TimedOperationAnswer<tavrin::kovra::UserMediaStream>(
                initialization->callbackDispatcher->GetDispatcher(), initialization->timerFactory, kovra, callback);
            // Both are needed: the capture object builds the stream, and the protocol client
            // supplies the information passed along with the options.
            if (!initialization->userMedia || !initialization->protocol) {
                TAVRIN_LOG(self->logger_, Warn) << "Local user media is not available";
                wrapped(kovra, RequestStatus::kFailed, nullptr);
                return;
            }
            std::shared_ptr<UserMediaStream> stream;
            RequestStatus status = RequestStatus::kFailed;
            try {
                status = initialization->userMedia->TryGetDefaultUserMedia(options, initialization->protocol->GetInfo(),
                                                                           &stream, self->kovraUri_);
            } catch (const std::exception& exception) {
                // A source that refuses to be built answers now, not when the time-out fires.
                TAVRIN_LOG(self->logger_, Warn) << "Unable to get user media [" << exception.what() << "]";
                stream.reset();
            }
            if (status != RequestStatus::kOk || !stream) {
                // A kOk status without a stream is turned into kFailed, so the application does
                // not see kOk with a null stream from here; other statuses pass through unchanged.
                wrapped(kovra, status == RequestStatus::kOk ? RequestStatus::kFailed : status, nullptr);
                return;
            }
            // Listed before the answer goes out, so the session already knows the stream when the
            // application receives it.
            self->userMediaStreams_.PushFront(std::weak_ptr<tavrin::kovra::UserMediaStream>(stream));
            wrapped(kovra, RequestStatus::kOk, stream);
        });
}

void KovraServer::EnumerateSourceDevices(const EnumerateSourceDevicesCallback& callback,
                                         const tavrin::kovra::MediaType& mediaType) {
    TAVRIN_CHECK(static_cast<bool>(callback), "Must provide a callback for EnumerateSourceDevices");
    const std::shared_ptr<tavrin::kovra::Kovra> self = shared_from_this();
    const auto initialization = InitializedState();
    if (!initialization) {
        // Without an initialisation there is no callback dispatcher, so this answer runs directly
        // on the caller's thread.
        callback(self, {});
        return;
    }
    using Devices = std::vector<tavrin::kovra::SourceDeviceInfo>;
    if (!TryDispatch(
            initialization->apiDispatcher,
            [self, initialization, callback, mediaType, logger = logger_] {
                const auto answer =
                    OperationCallbacks::WrapWithTimeout<const std::shared_ptr<tavrin::kovra::Kovra>&, const Devices&>(
                        initialization->callbackDispatcher->GetDispatcher(), initialization->timerFactory,
                        OperationCallbacks::OperationTimeout(), callback,
                        [self, mediaType, logger](const EnumerateSourceDevicesCallback& late) {
                            TAVRIN_LOG(logger, Info)
                                << "Timed out while trying to enumerate source devices for media type [" << mediaType
                                << "]";
                            // The time-out answer has the same shape as a failure: an empty list.
                            late(self, {});
                        });
                Devices devices;
                try {
                    const auto enumerator =
                        initialization->sdkContext->GetMediaObjectFactory()->sourceDeviceEnumerator_;
                    // The media type filter is translated to the internal enumeration on the way
                    // in, and the type, device and facing values of each result are translated
                    // back on the way out.
                    for (const auto& device : enumerator->EnumerateSourceDevices(
                             MediaTypeConverter::ConvertKovraMediaTypeToInternal(mediaType))) {
                        tavrin::kovra::SourceDeviceInfo info;
                        info.id = device->GetId();
                        info.name = device->GetName();
                        info.mediaType = MediaTypeConverter::ConvertInternalMediaTypeToKovra(device->GetMediaType());
                        info.deviceType =
                            SourceDeviceTypeConverter::ConvertInternalSourceDeviceTypeToKovra(device->GetDeviceType());
                        info.facingMode =
                            FacingModeConverter::ConvertInternalFacingModeToKovra(device->GetFacingMode());
                        devices.push_back(std::move(info));
                    }
                } catch (const std::exception& failure) {
                    TAVRIN_LOG(logger, Error) << "Unable to enumerate source devices [" << failure.what() << "]";
                    // A partial list is dropped: if the third device throws, the two already
                    // converted are discarded and the answer is empty.
                    devices.clear();
                }
                answer(self, devices);
            },
            "virtual void tavrin::sdk::api::kovra::KovraServer::EnumerateSourceDevices(const "
            "tavrin::kovra::Kovra::EnumerateSourceDevicesCallback &, const tavrin::kovra::MediaType &)")) {
        // The queue refused the task, so the timed wrapper was never made and this direct call on
        // the caller's thread is the one answer.
        callback(self, {});
    }
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
