#pragma once

#include "Api/Kovra/ISdkContextProvider.h"
#include "Api/SdkContext.h"

#include <boost/optional.hpp>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace cli {
class SdkOptions;
}  // namespace cli

namespace api {

// Hands out the process's one SDK context: the live one, or a new one when every user has let the last go.
class SdkContextProvider : public api::kovra::ISdkContextProvider {
public:
    // How long a request waits for the previous context's destruction to finish on another thread.
    static constexpr std::chrono::seconds kPreviousContextDestructionWait{10};

    // The process-wide provider.
    static const std::shared_ptr<SdkContextProvider> instance_;

    // Option strings (words of a command line) for the first context; ignored once options are parsed.
    void AddProgramOptions(std::vector<std::string>&& programOptions);

    // The options apply only when a context is created (without any, signal handling and logging are on);
    // a live context is returned as it is. A context still being destroyed on another thread is waited
    // for, so two never live at once. sdkOptions, when given, receives the parsed options. Any thread may
    // call it; the exceptions of building the context pass to the caller.
    std::shared_ptr<SdkContext> GetOrCreateContext(const boost::optional<SdkContext::Options>& options,
                                                   std::shared_ptr<const cli::SdkOptions>* sdkOptions);
    // The same for the session and the services over it.
    std::shared_ptr<api::kovra::ISdkContext> GetOrCreateSdkContext(
        const boost::optional<api::kovra::ISdkContext::Options>& options,
        std::shared_ptr<const cli::SdkOptions>* sdkOptions) override {
        return GetOrCreateContext(options, sdkOptions);
    }

private:
    std::mutex mutex_;
    std::shared_ptr<const cli::SdkOptions> sdkOptions_;
    std::weak_ptr<SdkContext> context_;
    std::vector<std::string> pendingProgramOptions_;
};

}  // namespace api
}  // namespace sdk
}  // namespace tavrin
