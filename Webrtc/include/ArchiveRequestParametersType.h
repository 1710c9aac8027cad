#pragma once

#include <cstdint>
#include <string>

namespace tavrin {
namespace webrtc {

// What an archive request names: the connection, the tracks to archive and where the archive goes.
struct ArchiveRequestParametersType {
    uint64_t sessionId = 0;
    uint64_t peerConnectionId = 0;
    bool archiveAudio = false;
    bool archiveVideo = false;
    std::string directory;
    std::string fileName;
};

}  // namespace webrtc
}  // namespace tavrin
