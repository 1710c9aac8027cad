#include "Facade/TavrinRoomExpressOptionsBuilderWrapper.h"

#include "Facade/TavrinArgumentCheck.h"
#include "Facade/TavrinKovraExpressOptionsWrapper.h"
#include "Facade/TavrinRoomExpressOptionsWrapper.h"

namespace tavrin {
namespace facade {

namespace {

constexpr const char* kRoomExpressOptionsBuilderClassName = "TavrinRoomExpressOptionsBuilderWrapper";

}  // namespace

TavrinRoomExpressOptionsBuilderWrapper::TavrinRoomExpressOptionsBuilderWrapper(
    const std::shared_ptr<express::RoomExpressOptionsBuilder>& roomExpressOptionsBuilder)
    : wrappedRoomExpressOptionsBuilder_(roomExpressOptionsBuilder) {
    TAVRIN_FACADE_CHECK_NOT_NULL(wrappedRoomExpressOptionsBuilder_, "roomExpressOptionsBuilder", Error);
}

std::shared_ptr<TavrinRoomExpressOptionsBuilder> TavrinRoomExpressOptionsBuilderWrapper::withKovraExpressOptions(
    const std::shared_ptr<TavrinKovraExpressOptions>& options) {
    const auto& wrapper = TavrinArgumentCheck::RequireWrapper<TavrinKovraExpressOptionsWrapper>(
        options, kRoomExpressOptionsBuilderClassName, "withKovraExpressOptions", "options", logging::LogLevel::Warn);
    wrappedRoomExpressOptionsBuilder_->WithKovraExpressOptions(wrapper.kovraExpressOptions());
    return shared_from_this();
}

std::shared_ptr<TavrinRoomExpressOptions> TavrinRoomExpressOptionsBuilderWrapper::buildRoomExpressOptions() {
    return std::make_shared<TavrinRoomExpressOptionsWrapper>(
        wrappedRoomExpressOptionsBuilder_->BuildRoomExpressOptions());
}

}  // namespace facade
}  // namespace tavrin
