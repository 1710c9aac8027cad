/*
 * Adapts a core room options builder to the facade's builder interface. Each setter converts its
 * argument to the core's form, hands it on and returns this same object, so calls can be chained.
 * The wrapper keeps no settings itself, so wrappers sharing one core builder also share what was
 * set. buildRoomOptions wraps what the core builds.
 */
#include "Facade/TavrinRoomOptionsBuilderWrapper.h"

#include "Facade/TavrinArgumentCheck.h"
#include "Facade/TavrinRoomOptionsWrapper.h"
#include "Sdk/Facade/TavrinRoomTypeConverter.h"
#include "Sdk/Facade/TavrinStringHelper.h"

namespace tavrin {
namespace facade {

TavrinRoomOptionsBuilderWrapper::TavrinRoomOptionsBuilderWrapper(
    const std::shared_ptr<room::RoomOptionsBuilder>& roomOptionsBuilder)
    : wrappedRoomOptionsBuilder_(roomOptionsBuilder) {
    TAVRIN_FACADE_CHECK_NOT_NULL(wrappedRoomOptionsBuilder_, "roomOptionsBuilder", Error);
}

std::shared_ptr<TavrinRoomOptionsBuilder> TavrinRoomOptionsBuilderWrapper::withName(const TavrinString& name) {
    // toUtf8 turns a null name into the text "null", so that text reaches the core, not an empty
    // name.
    wrappedRoomOptionsBuilder_->WithName(TavrinStringHelper::toUtf8(name));
    return shared_from_this();
}

std::shared_ptr<TavrinRoomOptionsBuilder> TavrinRoomOptionsBuilderWrapper::withAlias(const TavrinString& alias) {
    wrappedRoomOptionsBuilder_->WithAlias(TavrinStringHelper::toUtf8(alias));
    return shared_from_this();
}

std::shared_ptr<TavrinRoomOptionsBuilder> TavrinRoomOptionsBuilderWrapper::withDescription(
    const TavrinString& description) {
    wrappedRoomOptionsBuilder_->WithDescription(TavrinStringHelper::toUtf8(description));
    return shared_from_this();
}

std::shared_ptr<TavrinRoomOptionsBuilder> TavrinRoomOptionsBuilderWrapper::withType(TavrinRoomType type) {
    // The conversion runs before WithType is called, so a type outside 0 to 4 leaves the core
    // builder as it was.
    wrappedRoomOptionsBuilder_->WithType(TavrinRoomTypeConverter::fromObjCEnum(type));
    return shared_from_this();
}

std::shared_ptr<TavrinRoomOptionsBuilder> TavrinRoomOptionsBuilderWrapper::withOptions(
    const TavrinStringArray& options) {
    // A null array becomes an empty list and null elements are dropped: {"a", null, "b"} arrives
    // as "a", "b".
    wrappedRoomOptionsBuilder_->WithOptions(TavrinStringHelper::fromObjCArray(options));
    return shared_from_this();
}

std::shared_ptr<TavrinRoomOptions> TavrinRoomOptionsBuilderWrapper::buildRoomOptions() {
    return std::make_shared<TavrinRoomOptionsWrapper>(wrappedRoomOptionsBuilder_->BuildRoomOptions());
}

}  // namespace facade
}  // namespace tavrin
