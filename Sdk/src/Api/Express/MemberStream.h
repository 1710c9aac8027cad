/*
 * Holds a room stream, its Express member and the stream URI parsed at construction, and offers
 * them for reading along with a signal for track state changes. The fields are const, so the
 * getters take no lock, and the references they return are valid only while this object lives. The
 * two constructors differ in whether the reference to the model is copied or taken over.
 */
#pragma once

#include "Api/Express/IMemberStream.h"
#include "Api/Express/IRoomMember.h"
#include "Api/Express/KovraStreamUri.h"
#include "Sdk/Common/Observable.h"
#include "Sdk/Room/Stream.h"
#include "Sdk/Room/TrackState.h"

#include <boost/optional.hpp>

#include <memory>

namespace tavrin {
namespace observable {
class ObservableFactory;
}  // namespace observable

namespace sdk {
namespace api {
namespace common {
class SdkToCommonObservableAdapterFactory;
}  // namespace common

namespace express {

// A room stream with the Express member that publishes it. Immutable; keeps its owner alive.
class MemberStream : public IMemberStream {
public:
    MemberStream(const std::shared_ptr<tavrin::room::Stream>& model, const std::shared_ptr<IRoomMember>& owner,
                 const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
                 const std::shared_ptr<const common::SdkToCommonObservableAdapterFactory>& adapterFactory);
    MemberStream(std::shared_ptr<tavrin::room::Stream>&& model, const std::shared_ptr<IRoomMember>& owner,
                 const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
                 const std::shared_ptr<const common::SdkToCommonObservableAdapterFactory>& adapterFactory);

    const tavrin::room::Stream& GetModel() const override { return *model_; }
    const std::shared_ptr<IRoomMember>& GetOwner() const override { return owner_; }
    // Empty when the model's URI did not parse as a stream URI, so callers must check before use.
    boost::optional<KovraStreamUri> TryGetKovraStreamUri() const override { return kovraStreamUri_; }
    std::shared_ptr<observable::IObservable<bool, tavrin::common::RequestStatus>> AnyObservablePropertyChanged()
        override;

private:
    // Adapts one track state observable to the common kind and maps each of its values to true.
    std::shared_ptr<observable::IObservable<bool, tavrin::common::RequestStatus>> Convert(
        const std::shared_ptr<tavrin::common::Observable<tavrin::room::TrackState>>& property) const;

    // Must stay declared before kovraStreamUri_: fields are initialised in declaration order, and
    // the URI is parsed from this one.
    const std::shared_ptr<tavrin::room::Stream> model_;
    const std::shared_ptr<IRoomMember> owner_;
    const boost::optional<KovraStreamUri> kovraStreamUri_;
    const std::shared_ptr<const observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<const common::SdkToCommonObservableAdapterFactory> adapterFactory_;
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
