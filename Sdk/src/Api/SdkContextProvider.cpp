#include "Api/SdkContextProvider.h"

#include "Peer/CommonObjectFactory.h"

#include <iterator>
#include <thread>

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

// The last user may have let go on another thread while the destructor still runs there.
void WaitForPreviousContextToGo() {
    const auto deadline = std::chrono::steady_clock::now() + SdkContextProvider::kPreviousContextDestructionWait;
    while (SdkContext::GetLiveContextCount() != 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace

const std::shared_ptr<SdkContextProvider> SdkContextProvider::instance_ = std::make_shared<SdkContextProvider>();

void SdkContextProvider::AddProgramOptions(std::vector<std::string>&& programOptions) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (sdkOptions_ != nullptr) {
        return;
    }
    pendingProgramOptions_.reserve(pendingProgramOptions_.size() + programOptions.size());
    std::move(programOptions.begin(), programOptions.end(), std::back_inserter(pendingProgramOptions_));
}

std::shared_ptr<SdkContext> SdkContextProvider::GetOrCreateContext(const boost::optional<SdkContext::Options>& options,
                                                                   std::shared_ptr<const cli::SdkOptions>* sdkOptions) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::shared_ptr<SdkContext> context = context_.lock();
    if (!context) {
        const SdkContext::Options effective = options ? *options : OptionsWhenNoneGiven();
        WaitForPreviousContextToGo();
        const auto common = SdkContext::CreateAndInitializeCommonObjectFactory(effective.configureLogging, sdkOptions_);
        context = std::make_shared<SdkContext>(common, effective, sdkOptions_);
        context_ = context;
    }
    if (sdkOptions != nullptr) {
        *sdkOptions = sdkOptions_;
    }
    return context;
}

}  // namespace api
}  // namespace sdk
}  // namespace tavrin
