/*
 * Ties a room stream to the member that owns it and turns its audio and video track states into
 * one change signal. Both constructors parse the stream's URI once and keep the result, so a URI
 * that changes later is not seen here. For the signal, each track state passes through Convert,
 * which adapts the SDK observable, and the two results are then merged.
 */
#include "Api/Express/MemberStream.h"

#include "Api/Common/SdkToCommonObservableAdapterFactory.h"

#include "Common/Observable/MergeObservable.h"
#include "Common/Observable/ObservableFactory.h"

#include <utility>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

// The model must not be null, because its URI is read while the fields are being set.
MemberStream::MemberStream(
    const std::shared_ptr<tavrin::room::Stream>& model, const std::shared_ptr<IRoomMember>& owner,
    const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
    const std::shared_ptr<const api::common::SdkToCommonObservableAdapterFactory>& adapterFactory)
    : model_(model),
      owner_(owner),
      kovraStreamUri_(KovraStreamUri::TryParse(model_->GetStreamUri())),
      observableFactory_(observableFactory),
      adapterFactory_(adapterFactory) {}

// The URI is read through model_ and not through the parameter, which is null after the move.
MemberStream::MemberStream(
    std::shared_ptr<tavrin::room::Stream>&& model, const std::shared_ptr<IRoomMember>& owner,
    const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
    const std::shared_ptr<const api::common::SdkToCommonObservableAdapterFactory>& adapterFactory)
    : model_(std::move(model)),
      owner_(owner),
      kovraStreamUri_(KovraStreamUri::TryParse(model_->GetStreamUri())),
      observableFactory_(observableFactory),
      adapterFactory_(adapterFactory) {}

std::shared_ptr<observable::IObservable<bool, tavrin::common::RequestStatus>>
MemberStream::AnyObservablePropertyChanged() {
    const std::vector<std::shared_ptr<observable::IObservable<bool, tavrin::common::RequestStatus>>> sources = {
        Convert(model_->GetObservableAudioState()), Convert(model_->GetObservableVideoState())};
    return std::make_shared<observable::MergeObservable<bool, tavrin::common::RequestStatus>>(
        sources, observableFactory_->GetUtilities(), observableFactory_->GetUtilities()->GetDisposableFactory());
}

std::shared_ptr<observable::IObservable<bool, tavrin::common::RequestStatus>> MemberStream::Convert(
    const std::shared_ptr<tavrin::common::Observable<tavrin::room::TrackState>>& property) const {
    // The state itself is dropped, so both sources share one type and a subscriber learns that a
    // state arrived, but not from which track.
    return adapterFactory_->CreateAdapter(property)->Map<bool>([](const tavrin::room::TrackState&) { return true; });
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
