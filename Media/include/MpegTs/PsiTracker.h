#pragma once

#include "Media/MpegTs/IPsiTracker.h"
#include "Media/MpegTs/Parsing/Psi/ProgramSpecificInformation.h"

#include <bitset>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace media {
namespace mpegts {

// Learns from the complete PATs on PID 0 which PIDs carry program map tables; once a PAT is known every
// other PID that is neither fixed nor null carries an elementary stream. PMTs teach it nothing.
class PsiTracker final : public IPsiTracker {
public:
    explicit PsiTracker(const std::shared_ptr<logging::Logger>& logger) : logger_(logger) {}

    // Inline: asked for every packet read, it costs no call where the reader holds this class.
    boost::optional<PacketType> GetPacketTypeForPid(uint16_t pid) const override {
        // PIDs 0x0000-0x0003 and 0x0011 always carry PSI.
        constexpr uint32_t kFixedPsiMask = (1u << 0x00) | (1u << 0x01) | (1u << 0x02) | (1u << 0x03) | (1u << 0x11);
        if (pid <= 0x11 && ((kFixedPsiMask >> pid) & 1u) != 0) {
            return PacketType::kProgramSpecificInformation;
        }
        if (pid == kNullPacketId) {
            return PacketType::kNull;
        }
        if (programMapPacketIds_.empty()) {
            return boost::none;
        }
        const bool programMap = pid < programMapPacketIdBits_.size() ? programMapPacketIdBits_.test(pid)
                                                                     : programMapPacketIds_.count(pid) != 0;
        if (programMap) {
            return PacketType::kProgramSpecificInformation;
        }
        return PacketType::kElementaryStream;
    }
    bool HasPatBeenReceived() const override { return !programMapPacketIds_.empty(); }
    void AddPsiSection(uint16_t pid, const parsing::psi::ProgramSpecificInformation& section) override;

    // The program of a single-program stream, whatever the PID; with several programs, one of them.
    boost::optional<uint16_t> GetProgramNumberContainingElementaryStreamPid(uint16_t pid) const;
    // The PMT PID of the program in the last complete PAT.
    boost::optional<uint16_t> TryGetProgramMapPacketId(uint16_t programNumber) const;

private:
    static constexpr uint16_t kNullPacketId = 0x1FFF;

    const std::shared_ptr<logging::Logger> logger_;
    std::unordered_set<uint16_t> programMapPacketIds_;
    // The same PIDs as bits, asked for every packet read.
    std::bitset<0x2000> programMapPacketIdBits_;
    std::unordered_map<uint16_t, uint16_t> programMapPacketIdsByProgramNumber_;
    std::unordered_map<uint16_t, std::vector<parsing::psi::ProgramSpecificInformation>> sectionsByPacketId_;
};

}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
