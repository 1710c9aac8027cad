/*
 * Builds the two control packets that let a receiver find the streams of a single-program
 * transport stream: the PAT, which gives the packet id of the PMT, and the PMT, which lists the
 * elementary streams and the id carrying the PCR. Both use the same header helper and the PSI and
 * packet builders. No state is kept here, so the caller owns the continuity counter. It must also
 * pass the same programMapPid for both packets, or the PAT points to an id that carries no PMT.
 */
#include "Media/MpegTs/PacketFactory.h"

#include "Media/MpegTs/HeaderBuilder.h"
#include "Media/MpegTs/PacketBuilder.h"
#include "Media/MpegTs/ProgramAssociationTableElementBuilder.h"
#include "Media/MpegTs/ProgramMapTableElementaryStreamDescriptorBuilder.h"
#include "Media/MpegTs/ProgramSpecificInformationBuilder.h"

namespace tavrin {
namespace media {
namespace mpegts {

namespace {

using parsing::psi::TableId;

// The PAT has a single entry, so one fixed number is enough. It can't be 0, which the standard
// reserves for the network packet id.
constexpr uint16_t kPacketFactoryProgramNumber = 1;
// The standard fixes this id for the PAT, which is how a receiver can start without knowing
// anything else.
constexpr uint16_t kPacketFactoryPatPacketId = 0x0000;

// A PSI packet's header: payload unit start (left to the builder), no adaptation field.
parsing::PacketHeader PacketFactoryPsiHeader(uint8_t continuityCounter, uint16_t packetId) {
    return HeaderBuilder()
        .WithContinuityCounter(continuityCounter)
        .WithPacketId(packetId)
        .WithPacketType(PacketType::kProgramSpecificInformation)
        .Build();
}

}  // namespace

parsing::Packet PacketFactory::CreatePatPacket(uint8_t continuityCounter, uint16_t programMapPid) {
    std::vector<parsing::psi::pat::TableElement> elements{ProgramAssociationTableElementBuilder()
                                                              .WithProgramNumber(kPacketFactoryProgramNumber)
                                                              .WithProgramMapPacketId(programMapPid)
                                                              .Build()};
    return PacketBuilder()
        .WithHeader(PacketFactoryPsiHeader(continuityCounter, kPacketFactoryPatPacketId))
        .WithProgramSpecificInformation(ProgramSpecificInformationBuilder()
                                            .WithTableId(TableId::kProgramAssociationTable)
                                            .WithPatTableElements(std::move(elements))
                                            .Build())
        .Build();
}

// The only stream also carries the PCR: with elementaryStreamPid 256 the table lists 256 and names
// 256 as the PCR id.
parsing::Packet PacketFactory::CreatePmtPacket(uint8_t continuityCounter, uint16_t programMapPid,
                                               uint16_t elementaryStreamPid,
                                               parsing::psi::pmt::ElementaryStream streamType) {
    return CreatePmtPacket(continuityCounter, programMapPid, {{streamType, elementaryStreamPid}}, elementaryStreamPid);
}

// Descriptors follow the order of streams. pcrPid is written as given and isn't compared with the
// listed ids, so the caller must choose an id whose packets do carry the PCR.
parsing::Packet PacketFactory::CreatePmtPacket(
    uint8_t continuityCounter, uint16_t programMapPid,
    const std::vector<std::pair<parsing::psi::pmt::ElementaryStream, uint16_t>>& streams, uint16_t pcrPid) {
    std::vector<parsing::psi::pmt::ElementaryStreamDescriptor> descriptors;
    descriptors.reserve(streams.size());
    for (const auto& stream : streams) {
        descriptors.push_back(ProgramMapTableElementaryStreamDescriptorBuilder()
                                  .WithElementaryStream(stream.first)
                                  .WithPacketId(stream.second)
                                  .Build());
    }
    // The PMT travels on the id announced by the PAT, not on a fixed one, so the packet type is
    // settled by the section set here.
    return PacketBuilder()
        .WithHeader(PacketFactoryPsiHeader(continuityCounter, programMapPid))
        .WithProgramSpecificInformation(ProgramSpecificInformationBuilder()
                                            .WithTableId(TableId::kProgramMapTable)
                                            .WithPcrSynchronizationPacketId(pcrPid)
                                            .WithPmtElementaryStreamDescriptors(std::move(descriptors))
                                            .Build())
        .Build();
}

}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
