/*
 * Gathers the settings of a remote publication in one record, starting blank or from a copy of
 * earlier options, and moves it into a shared const object at build time. Each setter overwrites
 * its own field and returns the builder for chaining.
 */
#include "Api/Express/PublishRemoteOptionsBuilder.h"

#include "Common/System/Checks.h"

#include <boost/algorithm/string/trim.hpp>

#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

PublishRemoteOptionsBuilder::PublishRemoteOptionsBuilder(
    const std::shared_ptr<const tavrin::express::PublishRemoteOptions>& options) {
    // A null pointer and a foreign class both give null here, so the single check below covers the
    // two cases.
    const auto* own = dynamic_cast<const PublishRemoteOptions*>(options.get());
    TAVRIN_CHECK(own != nullptr, "Attempting to instantiate builder with invalid existing options");
    // Must stay after the check, since it dereferences the cast result. The copy leaves the source
    // options unchanged by later setters.
    values_ = *own;
}

PublishRemoteOptionsBuilder& PublishRemoteOptionsBuilder::WithCapabilities(
    const std::vector<std::string>& capabilities) {
    values_.Capabilities = capabilities;
    return *this;
}

PublishRemoteOptionsBuilder& PublishRemoteOptionsBuilder::WithStreamUri(const std::string& streamUri) {
    // Trimmed at both ends only; a URI of blanks alone is stored as set but empty.
    values_.StreamUri = boost::algorithm::trim_copy(streamUri);
    return *this;
}

PublishRemoteOptionsBuilder& PublishRemoteOptionsBuilder::WithConnectOptions(
    const std::vector<std::string>& connectOptions) {
    values_.ConnectOptions = connectOptions;
    return *this;
}

PublishRemoteOptionsBuilder& PublishRemoteOptionsBuilder::WithTags(const std::vector<std::string>& tags) {
    values_.Tags = tags;
    return *this;
}

PublishRemoteOptionsBuilder& PublishRemoteOptionsBuilder::WithPrerollSkipDuration(
    const std::chrono::milliseconds& duration) {
    values_.PrerollSkipDuration = duration;
    return *this;
}

PublishRemoteOptionsBuilder& PublishRemoteOptionsBuilder::WithMaximumFrameRateConstraint(double framesPerSecond) {
    // Kept apart from the exact rate: asking for at most 30 and then exactly 25 leaves both fields
    // set. Neither setter checks the number's range.
    values_.MaxFrameRateInFramesPerSecond = framesPerSecond;
    return *this;
}

PublishRemoteOptionsBuilder& PublishRemoteOptionsBuilder::WithExactFrameRateConstraint(double framesPerSecond) {
    values_.ExactFrameRateInFramesPerSecond = framesPerSecond;
    return *this;
}

PublishRemoteOptionsBuilder& PublishRemoteOptionsBuilder::WithStreamToken(const std::string& streamToken) {
    values_.StreamToken = boost::algorithm::trim_copy(streamToken);
    return *this;
}

PublishRemoteOptionsBuilder& PublishRemoteOptionsBuilder::WithDetachedPublisher() {
    values_.IsDetachedPublisher = true;
    return *this;
}

std::shared_ptr<const tavrin::express::PublishRemoteOptions> PublishRemoteOptionsBuilder::BuildPublishRemoteOptions() {
    // Moves the strings and lists out instead of copying them, which leaves the builder's values
    // unspecified afterwards.
    return std::make_shared<const PublishRemoteOptions>(std::move(values_));
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
