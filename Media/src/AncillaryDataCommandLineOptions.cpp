#include "Media/AncillaryDataCommandLineOptions.h"

#include "Common/Environment/CommandLineError.h"
#include "Common/Environment/CommandLineOptionsDescriptionBuilder.h"
#include "Common/Logging/BytesUtilities.h"
#include "Common/System/Checks.h"

#include <string>

namespace tavrin {
namespace media {
namespace {

using Builder = environment::CommandLineOptionsDescriptionBuilder;
using logging::BytesUtilities;

constexpr uint64_t kBreakoutCodeLimit = 99;
constexpr uint64_t kFirstRefusedBreakoutCode = 100;

template <typename T>
Builder::OptionInfo<T> Row(const char* name, const std::string& help) {
    return Builder::OptionInfo<T>{name, help, {}, {}};
}

std::string Deprecated(const char* replacement, const std::string& help) {
    return std::string("(deprecated, please use --") + replacement + " instead) " + help;
}

const char* const kPipeNameHelp = "Named pipe to write closed captions, ad markers, and other ancillary data";
const char* const kPipeBufferSizeHelp = "Size of the ancillary data pipe's buffer in bytes";

}  // namespace

std::shared_ptr<AncillaryDataCommandLineOptions::Options> AncillaryDataCommandLineOptions::options_ =
    std::make_shared<AncillaryDataCommandLineOptions::Options>();

AncillaryDataCommandLineOptions::AncillaryDataCommandLineOptions(const std::function<void(Options*)>& initializer) {
    ProtectedInitialize(initializer, &options_);
}

void AncillaryDataCommandLineOptions::CreateOptions(const std::shared_ptr<Builder>& builder) const {
    Options& o = *options_;
    const BytesUtilities::TryReadBytesImplementation readBytes{true, 0, BytesUtilities::GetErrorHelpString};
    const BytesUtilities::TryWriteBytesImplementation writeBytes{true, 0};
    Builder::OptionInfo<uint64_t> breakoutCode = Row<uint64_t>(kNielsenBreakoutCode, "Nielsen Breakout Code.");
    breakoutCode.notifier = std::function<void(const uint64_t&)>(ValidateBreakoutCode);
    builder->AddSection("Ancillary data options")
        .AddOption(Row<boost::optional<std::string>>(kDeprecatedPipeName, Deprecated(kPipeName, kPipeNameHelp)),
                   &o.pipeName)
        .AddOption(
            Row<boost::optional<uint64_t>>(kDeprecatedPipeBufferSize, Deprecated(kPipeBufferSize, kPipeBufferSizeHelp)),
            readBytes, writeBytes, &o.pipeBufferSize)
        .AddOption(Row<boost::optional<std::string>>(kPipeName, kPipeNameHelp), &o.pipeName)
        .AddOption(Row<boost::optional<uint64_t>>(kPipeBufferSize, kPipeBufferSizeHelp), readBytes, writeBytes,
                   &o.pipeBufferSize)
        .AddOption(Row<boost::optional<std::string>>(
                       kSyntheticDeviceInputFile,
                       "Ancillary data is read from this file and sent as-is over the ancillary data pipe Only used "
                       "when the 'synthetic' DeckLink device is selected."),
                   &o.syntheticDeviceInputFile)
        .AddOption(Row<boost::optional<uint64_t>>(kNielsenVendorId, "Vendor ID assigned by Nielsen"),
                   &o.nielsenVendorId)
        .AddOption(Row<boost::optional<std::string>>(
                       kNielsenSystemVersion,
                       "System version of the TavrinCli added to Nielsen ID3 tags. Max of 4 characters"),
                   &o.nielsenSystemVersion)
        .AddOption(breakoutCode, &o.nielsenBreakoutCode)
        .AddOption(Row<boost::optional<std::string>>(kNielsenDistributorId, "Nielsen Distributor ID"),
                   &o.nielsenDistributorId)
        .AddOption(Row<boost::optional<std::string>>(kNielsenDeviceId, "Nielsen Device ID"), &o.nielsenDeviceId)
        .AddOption(
            Row<boost::optional<std::string>>(
                kOutputFile, "Write all ancillary messages to this file, in addition to the ancillary data pipe"),
            &o.outputFile);
}

bool AncillaryDataCommandLineOptions::ValidateOptions(const boost::program_options::variables_map&,
                                                      std::string* error) const {
    Options& o = *options_;
    const bool othersGiven = o.nielsenSystemVersion && o.nielsenDistributorId && o.nielsenDeviceId;
    const bool othersAbsent = !o.nielsenSystemVersion && !o.nielsenDistributorId && !o.nielsenDeviceId;
    if (o.nielsenVendorId && othersGiven) {
        auto tags = std::make_shared<network::AncillaryDataOptions::NielsenInfoTags>();
        tags->vendorId = *o.nielsenVendorId;
        tags->distributorId = *o.nielsenDistributorId;
        tags->deviceId = *o.nielsenDeviceId;
        tags->systemVersion = *o.nielsenSystemVersion;
        tags->breakoutCode = static_cast<uint8_t>(o.nielsenBreakoutCode & 0xff);
        o.nielsenInfoTags = std::move(tags);
        return true;
    }
    if (!o.nielsenVendorId && othersAbsent && o.nielsenBreakoutCode == 0) {
        return true;
    }
    *error = std::string("Either all or none of the Nielsen info tags --") + kNielsenDeviceId + ", --" +
             kNielsenDistributorId + ", --" + kNielsenSystemVersion + ", --" + kNielsenVendorId +
             " should be specified";
    return false;
}

std::shared_ptr<const AncillaryDataCommandLineOptions::Options> AncillaryDataCommandLineOptions::GetOptions() const {
    TAVRIN_CHECK(options_ != nullptr, "Options requested prior to being initialized");
    return options_;
}

void AncillaryDataCommandLineOptions::ValidateBreakoutCode(const uint64_t& value) {
    if (value >= kFirstRefusedBreakoutCode) {
        throw environment::CommandLineError("Nielsen breakout code [" + std::to_string(value) +
                                            "] is invalid because it should be less than " +
                                            std::to_string(kBreakoutCodeLimit));
    }
}

}  // namespace media
}  // namespace tavrin
