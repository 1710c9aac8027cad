#include "Media/MpegTs/PsiTracker.h"

#include "Common/System/Checks.h"
#include "Common/System/InputDropCounter.h"

namespace tavrin {
namespace media {
namespace mpegts {

namespace {

// Whether a whole PAT in one section gives exactly the programs already known: each program number
// and PID once, each already mapped so. The PAT repeats unchanged many times a second, and this keeps
// it from rebuilding the maps each time.
bool PsiTrackerPatIsUnchanged(const parsing::psi::ProgramSpecificInformation& section,
                              const std::unordered_set<uint16_t>& packetIds,
                              const std::unordered_map<uint16_t, uint16_t>& byProgramNumber) {
    const size_t count = section.patTableElements ? section.patTableElements->size() : 0;
    if (count != packetIds.size() || count != byProgramNumber.size()) {
        return false;
    }
    for (size_t k = 0; k < count; ++k) {
        const auto& element = (*section.patTableElements)[k];
        const uint16_t pid = element.GetProgramMapPacketId();
        const auto mapped = byProgramNumber.find(element.programNumber);
        if (mapped == byProgramNumber.end() || mapped->second != pid || packetIds.count(pid) == 0) {
            return false;
        }
        // Equal sizes with no repeats make the maps equal.
        for (size_t earlier = 0; earlier < k; ++earlier) {
            const auto& other = (*section.patTableElements)[earlier];
            if (other.programNumber == element.programNumber || other.GetProgramMapPacketId() == pid) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

void PsiTracker::AddPsiSection(uint16_t pid, const parsing::psi::ProgramSpecificInformation& section) {
    if (section.tableId != parsing::psi::TableId::kProgramAssociationTable) {
        return;
    }
    if (pid == 0 && section.tableSyntaxSection.sectionNumber == section.tableSyntaxSection.lastSectionNumber &&
        sectionsByPacketId_.find(pid) == sectionsByPacketId_.end() &&
        PsiTrackerPatIsUnchanged(section, programMapPacketIds_, programMapPacketIdsByProgramNumber_)) {
        return;
    }
    std::vector<parsing::psi::ProgramSpecificInformation>& sections = sectionsByPacketId_[pid];
    sections.push_back(section);
    if (section.tableSyntaxSection.sectionNumber != section.tableSyntaxSection.lastSectionNumber) {
        return;
    }
    if (pid == 0) {
        std::unordered_set<uint16_t> packetIds;
        std::unordered_map<uint16_t, uint16_t> byProgramNumber;
        for (const auto& received : sections) {
            if (!received.patTableElements) {
                continue;
            }
            for (const auto& element : *received.patTableElements) {
                packetIds.insert(element.GetProgramMapPacketId());
                byProgramNumber[element.programNumber] = element.GetProgramMapPacketId();
            }
        }
        programMapPacketIds_ = std::move(packetIds);
        programMapPacketIdBits_.reset();
        for (const uint16_t packetId : programMapPacketIds_) {
            if (packetId < programMapPacketIdBits_.size()) {
                programMapPacketIdBits_.set(packetId);
            }
        }
        programMapPacketIdsByProgramNumber_ = std::move(byProgramNumber);
    }
    sectionsByPacketId_.erase(pid);
}

boost::optional<uint16_t> PsiTracker::GetProgramNumberContainingElementaryStreamPid(uint16_t /*pid*/) const {
    if (programMapPacketIdsByProgramNumber_.empty()) {
        return boost::none;
    }
    if (programMapPacketIdsByProgramNumber_.size() != 1) {
        // The sender's stream, not a fault of ours: the first program is read.
        TAVRIN_DROP_DETAIL() << "Stream has multiple programs. Add support for this.";
    }
    return programMapPacketIdsByProgramNumber_.begin()->first;
}

boost::optional<uint16_t> PsiTracker::TryGetProgramMapPacketId(uint16_t programNumber) const {
    const auto found = programMapPacketIdsByProgramNumber_.find(programNumber);
    if (found == programMapPacketIdsByProgramNumber_.end()) {
        return boost::none;
    }
    return found->second;
}

}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
