#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <boost/optional.hpp>

namespace tavrin {
namespace network {

// Where and how ancillary data (captions, ad markers, ID3 tags) is written; an absent field means
// the feature it configures is not used.
struct AncillaryDataOptions {
    struct NielsenInfoTags {
        uint64_t vendorId = 0;
        std::string distributorId;
        std::string deviceId;
        std::string systemVersion;
        uint8_t breakoutCode = 0;
    };

    AncillaryDataOptions(const boost::optional<std::string>& pipeNameOption,
                         const boost::optional<uint64_t>& pipeBufferSizeOption,
                         const boost::optional<std::shared_ptr<NielsenInfoTags>>& nielsenInfoTagsOption,
                         const boost::optional<std::string>& syntheticDeviceInputFileOption,
                         const boost::optional<std::string>& outputFileOption)
        : pipeName(pipeNameOption),
          pipeBufferSize(pipeBufferSizeOption),
          nielsenInfoTags(nielsenInfoTagsOption),
          syntheticDeviceInputFile(syntheticDeviceInputFileOption),
          outputFile(outputFileOption) {}

    const boost::optional<std::string> pipeName;
    const boost::optional<uint64_t> pipeBufferSize;
    const boost::optional<std::shared_ptr<NielsenInfoTags>> nielsenInfoTags;
    const boost::optional<std::string> syntheticDeviceInputFile;
    const boost::optional<std::string> outputFile;
};

}  // namespace network
}  // namespace tavrin
