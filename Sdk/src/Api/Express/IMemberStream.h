#pragma once

#include "Api/Express/KovraStreamUri.h"
#include "Sdk/Common/RequestStatus.h"
#include "Sdk/Room/Stream.h"

#include "Common/Observable/IObservable.h"
#include "Common/System/KeyEquals.h"

#include <boost/optional.hpp>

#include <memory>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

class IRoomMember;

// One stream of a room member together with the member that publishes it.
class IMemberStream {
public:
    virtual ~IMemberStream() = default;

    virtual const tavrin::room::Stream& GetModel() const = 0;
    virtual const std::shared_ptr<IRoomMember>& GetOwner() const = 0;
    // The model's URI read as a stream URI of the kovra scheme; nothing for any other URI.
    virtual boost::optional<KovraStreamUri> TryGetKovraStreamUri() const = 0;
    // Emits whenever either track state of the stream is delivered, its current ones included.
    virtual std::shared_ptr<observable::IObservable<bool, tavrin::common::RequestStatus>>
    AnyObservablePropertyChanged() = 0;
};

}  // namespace express
}  // namespace api
}  // namespace sdk

namespace system {

// Member streams are the same when their models carry the same URI, whoever owns them.
template <>
struct KeyEquals<sdk::api::express::IMemberStream> {
    bool operator()(const std::shared_ptr<sdk::api::express::IMemberStream>& a,
                    const std::shared_ptr<sdk::api::express::IMemberStream>& b) const {
        if (a.get() == b.get()) {
            return true;
        }
        return a && b && a->GetModel().GetStreamUri() == b->GetModel().GetStreamUri();
    }
};

}  // namespace system
}  // namespace tavrin
