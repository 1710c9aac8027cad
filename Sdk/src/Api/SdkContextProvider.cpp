#include "Api/SdkContextProvider.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace {

// What applies when a caller gives no options: unlike the static default, with signal handling.
SdkContext::Options OptionsWhenNoneGiven() {
    SdkContext::Options options;
    options.enableProcessTerminationSignalHandling = true;
    options.configureLogging = true;
    return options;
}

}  // namespace

const std::shared_ptr<SdkContextProvider> SdkContextProvider::instance_ = std::make_shared<SdkContextProvider>();

std::shared_ptr<SdkContext> SdkContextProvider::GetOrCreateContext(const boost::optional<SdkContext::Options>& options,
                                                                   std::shared_ptr<const cli::SdkOptions>* sdkOptions) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::shared_ptr<SdkContext> context = context_.lock();
    if (!context) {
        context = std::make_shared<SdkContext>(options ? *options : OptionsWhenNoneGiven());
        context_ = context;
    }
    if (sdkOptions != nullptr) {
        sdkOptions->reset();
    }
    return context;
}

}  // namespace api
}  // namespace sdk
}  // namespace tavrin
