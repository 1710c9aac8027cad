/*
 * Turns facade join-room settings into calls on a core builder. Strings, roles and stream lists
 * are converted to core types first, then forwarded, and each setter returns this same wrapper for
 * chaining. buildJoinRoomOptions wraps the core's result for use by the facade.
 */
#include "Facade/TavrinJoinRoomOptionsBuilderWrapper.h"

#include "Facade/TavrinArgumentCheck.h"
#include "Facade/TavrinJoinRoomOptionsWrapper.h"
#include "Sdk/Facade/TavrinMemberRoleConverter.h"
#include "Sdk/Facade/TavrinStringHelper.h"

#include <vector>

namespace tavrin {
namespace facade {

TavrinJoinRoomOptionsBuilderWrapper::TavrinJoinRoomOptionsBuilderWrapper(
    const std::shared_ptr<express::JoinRoomOptionsBuilder>& joinRoomOptionsBuilder)
    : wrappedJoinRoomOptionsBuilder_(joinRoomOptionsBuilder) {
    // Every later method dereferences the builder without a test, so null must not get past this
    // point.
    TAVRIN_FACADE_CHECK_NOT_NULL(wrappedJoinRoomOptionsBuilder_, "joinRoomOptionsBuilder", Error);
}

std::shared_ptr<TavrinJoinRoomOptionsBuilder> TavrinJoinRoomOptionsBuilderWrapper::withCapabilities(
    const TavrinStringArray& capabilities) {
    wrappedJoinRoomOptionsBuilder_->WithCapabilities(TavrinStringHelper::fromObjCArray(capabilities));
    return shared_from_this();
}

std::shared_ptr<TavrinJoinRoomOptionsBuilder> TavrinJoinRoomOptionsBuilderWrapper::withRole(TavrinMemberRole role) {
    // The role is converted before the core is called, so a conversion that throws leaves the
    // builder as it was.
    wrappedJoinRoomOptionsBuilder_->WithRole(TavrinMemberRoleConverter::fromObjCEnum(role));
    return shared_from_this();
}

std::shared_ptr<TavrinJoinRoomOptionsBuilder> TavrinJoinRoomOptionsBuilderWrapper::withScreenName(
    const TavrinString& screenName) {
    wrappedJoinRoomOptionsBuilder_->WithScreenName(TavrinStringHelper::toUtf8(screenName));
    return shared_from_this();
}

std::shared_ptr<TavrinJoinRoomOptionsBuilder> TavrinJoinRoomOptionsBuilderWrapper::withRoomId(
    const TavrinString& roomId) {
    wrappedJoinRoomOptionsBuilder_->WithRoomId(TavrinStringHelper::toUtf8(roomId));
    return shared_from_this();
}

std::shared_ptr<TavrinJoinRoomOptionsBuilder> TavrinJoinRoomOptionsBuilderWrapper::withRoomAlias(
    const TavrinString& roomAlias) {
    wrappedJoinRoomOptionsBuilder_->WithRoomAlias(TavrinStringHelper::toUtf8(roomAlias));
    return shared_from_this();
}

std::shared_ptr<TavrinJoinRoomOptionsBuilder> TavrinJoinRoomOptionsBuilderWrapper::withStreams(const Streams& streams) {
    constexpr const char* kJoinRoomOptionsBuilderClassName = "TavrinJoinRoomOptionsBuilderWrapper";
    // Only a missing list is refused here. An empty list passes, skips the loop and reaches the
    // core as an empty vector.
    if (!streams) {
        TavrinArgumentCheck::RefuseNull(kJoinRoomOptionsBuilderClassName, "withStreams", "streams",
                                        logging::LogLevel::Warn);
    }
    std::vector<std::shared_ptr<room::Stream>> coreStreams;
    coreStreams.reserve(streams->size());
    // Order and duplicates are kept, so the core gets one entry for each facade stream. With three
    // streams of which the second is null, the loop ends at the second and WithStreams is not
    // reached.
    for (const auto& stream : *streams) {
        // Checked before the core is reached, so that a refused list changes nothing.
        if (!stream) {
            // The stream is dereferenced right after this test, so RefuseNull must not return.
            TavrinArgumentCheck::RefuseNull(kJoinRoomOptionsBuilderClassName, "withStreams", "stream",
                                            logging::LogLevel::Warn);
        }
        coreStreams.push_back(stream->wrappedStream());
    }
    // The core gets its own stream objects, not the facade wrappers around them.
    wrappedJoinRoomOptionsBuilder_->WithStreams(coreStreams);
    return shared_from_this();
}

// Each call builds again from the core builder's current settings and returns a new wrapper, whose
// constructor refuses a null result.
std::shared_ptr<TavrinJoinRoomOptions> TavrinJoinRoomOptionsBuilderWrapper::buildJoinRoomOptions() {
    return std::make_shared<TavrinJoinRoomOptionsWrapper>(wrappedJoinRoomOptionsBuilder_->BuildJoinRoomOptions());
}

}  // namespace facade
}  // namespace tavrin
