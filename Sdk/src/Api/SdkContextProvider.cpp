#include "Api/SdkContextProvider.h"

#include "Cli/Exception.h"
#include "Cli/SdkCommandLineParser.h"
#include "Common/BuildInfo/BuildInfo.h"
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

// The pending strings as a command line after the program name "TavrinCli", the TAVRIN_ variables with
// them. Throws cli::Exception (code 0: help or version printed, -1: refused).
std::shared_ptr<const cli::SdkOptions> ParseProgramOptions(const std::vector<std::string>& programOptions) {
    std::vector<const char*> argv;
    argv.reserve(programOptions.size() + 1);
    argv.push_back("TavrinCli");
    for (const auto& option : programOptions) {
        argv.push_back(option.c_str());
    }
    cli::SdkCommandLineParser parser(buildinfo::BuildInfo::GetBuildInfo(), false);
    std::shared_ptr<environment::CommandLineArguments> arguments;
    const int result =
        parser.TryReadingCommandLineArguments(static_cast<int>(argv.size()), argv.data(), {false, true}, &arguments);
    if (result == cli::SdkCommandLineParser::kHelpOrVersionPrinted) {
        throw cli::Exception("ParseProgramOptions failed", 0);
    }
    if (result == cli::SdkCommandLineParser::kRejected) {
        throw cli::Exception("ParseProgramOptions failed", -1);
    }
    return parser.GetSdkOptions();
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
        if (sdkOptions_ == nullptr) {
            sdkOptions_ = ParseProgramOptions(pendingProgramOptions_);
        }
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
