#pragma once

#include "Webrtc/ArchiveRequestParametersType.h"
#include "Webrtc/IArchivePipeline.h"

#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace webrtc {

class IRtcPeerConnection;

// Starts archiving a connection's tracks.
class IArchiveRequestHandler {
public:
    virtual ~IArchiveRequestHandler() = default;

    // Returns the archive's file paths and stores the pipeline that writes them.
    virtual std::vector<std::string> HandleArchiveRequest(const ArchiveRequestParametersType& parameters,
                                                          const std::shared_ptr<IRtcPeerConnection>& connection,
                                                          std::shared_ptr<IArchivePipeline>* pipeline) = 0;
};

}  // namespace webrtc
}  // namespace tavrin
