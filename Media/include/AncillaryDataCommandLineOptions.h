#pragma once

#include "Common/Environment/ICommandLineOptions.h"
#include "Common/Network/AncillaryDataOptions.h"

#include <boost/optional.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tavrin {
namespace media {

// The "Ancillary data options" group: the named pipe that ancillary data leaves through, and the
// Nielsen information tags, all or none of them.
class AncillaryDataCommandLineOptions : public environment::ICommandLineOptions {
public:
    // An optional field is engaged only when its option was given.
    struct Options {
        boost::optional<std::string> pipeName;
        boost::optional<uint64_t> pipeBufferSize;
        // Set by ValidateOptions when the tags are complete; no option of its own.
        boost::optional<std::shared_ptr<network::AncillaryDataOptions::NielsenInfoTags>> nielsenInfoTags;
        boost::optional<std::string> syntheticDeviceInputFile;
        boost::optional<std::string> outputFile;
        boost::optional<uint64_t> nielsenVendorId;
        boost::optional<std::string> nielsenSystemVersion;
        uint64_t nielsenBreakoutCode = 0;
        boost::optional<std::string> nielsenDistributorId;
        boost::optional<std::string> nielsenDeviceId;
    };

    static constexpr const char* kDeprecatedPipeName = "capture-card-ancillary-data-pipe-name";
    static constexpr const char* kDeprecatedPipeBufferSize = "capture-card-ancillary-pipe-buffer-size";
    static constexpr const char* kPipeName = "ancillary-data-pipe-name";
    static constexpr const char* kPipeBufferSize = "ancillary-data-pipe-buffer-size";
    static constexpr const char* kSyntheticDeviceInputFile = "capture-card-ancillary-input-file-for-synthetic-device";
    static constexpr const char* kNielsenVendorId = "nielsen-vendor-id";
    static constexpr const char* kNielsenSystemVersion = "nielsen-system-version";
    static constexpr const char* kNielsenBreakoutCode = "nielsen-breakout-code";
    static constexpr const char* kNielsenDistributorId = "nielsen-distributor-id";
    static constexpr const char* kNielsenDeviceId = "nielsen-device-id";
    static constexpr const char* kOutputFile = "capture-card-ancillary-data-output-file";

    explicit AncillaryDataCommandLineOptions(const std::function<void(Options*)>& initializer = {});

    void CreateOptions(
        const std::shared_ptr<environment::CommandLineOptionsDescriptionBuilder>& builder) const override;
    // Makes the Nielsen tags when the vendor id, system version, distributor id and device id are all
    // given; refuses a part of them (a breakout code counts as a part without a vendor id).
    bool ValidateOptions(const boost::program_options::variables_map& variables, std::string* error) const override;

    std::shared_ptr<const Options> GetOptions() const;

    // Throws CommandLineError for a code of 100 or more: it must fit the tag's byte of two digits.
    static void ValidateBreakoutCode(const uint64_t& value);

private:
    static std::shared_ptr<Options> options_;
};

}  // namespace media
}  // namespace tavrin
