/*
 * Wires the writers that turn parsed header extension elements back into bytes. The constructor
 * creates a writer for each element header form and writers for the element data, then files them
 * in two lookup tables, one keyed by the block's profile word and one by element id, each with a
 * fallback. The element writer is built over both tables. The block writer that
 * GetHeaderExtensionWriter hands out is default-constructed and takes nothing from them.
 */
#include "Rtp/Parsing/RtpHeaderExtensionWriterFactory.h"

#include "Protocol/Rtp/Parsing/OneByteRtpHeaderExtensionElementHeader.h"
#include "Protocol/Rtp/Parsing/RtpHeaderExtensionElementDataOfKnownSize.h"
#include "Protocol/Rtp/Parsing/RtpHeaderExtensionElementDataOfUnknownSize.h"
#include "Protocol/Rtp/Parsing/RtpHeaderExtensionElementForm.h"
#include "Protocol/Rtp/Parsing/TwoBytesRtpHeaderExtensionElementHeader.h"
#include "Rtp/Parsing/RtpHeaderExtensionElementDataOfKnownSizeWriter.h"
#include "Rtp/Parsing/RtpHeaderExtensionElementDataOfUnknownSizeWriter.h"
#include "Rtp/Parsing/RtpHeaderExtensionElementHeaderWriter.h"

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

namespace {

using sdp::HeaderExtensionElementDataType;
using sdp::HeaderExtensionElementId;

// Takes the kind's own number as the element id, so renumbering the enum would change the ids
// under which the data writers are filed below.
constexpr HeaderExtensionElementId RtpHeaderExtensionWriterFactoryIdOf(HeaderExtensionElementDataType kind) {
    return static_cast<HeaderExtensionElementId>(kind);
}

}  // namespace

// Members are initialised in the order the class declares them, whatever the order here, so the
// single writers must stay declared before the tables and the tables before the element writer;
// otherwise a table would copy a pointer that is not yet constructed. A profile other than the two
// listed falls back to the two-byte header writer, and an id that is not listed to the
// unknown-field writer.
RtpHeaderExtensionWriterFactory::RtpHeaderExtensionWriterFactory()
    : oneByteHeaderWriter_(
          std::make_shared<RtpHeaderExtensionElementHeaderWriter<OneByteRtpHeaderExtensionElementHeader>>()),
      twoBytesHeaderWriter_(
          std::make_shared<RtpHeaderExtensionElementHeaderWriter<TwoBytesRtpHeaderExtensionElementHeader>>()),
      oriSeqWriter_(
          std::make_shared<RtpHeaderExtensionElementDataOfKnownSizeWriter<RtpHeaderExtensionElementData64>>()),
      absoluteSendTimeWriter_(
          std::make_shared<RtpHeaderExtensionElementDataOfKnownSizeWriter<RtpHeaderExtensionElementData24>>()),
      playoutDelayWriter_(
          std::make_shared<RtpHeaderExtensionElementDataOfKnownSizeWriter<RtpHeaderExtensionElementData24>>()),
      extMarkerWriter_(
          std::make_shared<RtpHeaderExtensionElementDataOfKnownSizeWriter<RtpHeaderExtensionElementData8>>()),
      genericFieldWriter_(
          std::make_shared<
              RtpHeaderExtensionElementDataOfUnknownSizeWriter<RtpHeaderExtensionElementDataOfGenericField>>()),
      unknownFieldWriter_(
          std::make_shared<
              RtpHeaderExtensionElementDataOfUnknownSizeWriter<RtpHeaderExtensionElementDataOfUnknownField>>()),
      headerWriters_(std::make_shared<RtpHeaderExtensionElementWriter::HeaderWriters>(
          RtpHeaderExtensionElementWriter::HeaderWriters::WithDefaultValue(
              {{kOneByteHeaderExtensionProfile, oneByteHeaderWriter_},
               {kTwoByteHeaderExtensionProfile, twoBytesHeaderWriter_}},
              twoBytesHeaderWriter_))),
      dataWriters_(std::make_shared<RtpHeaderExtensionElementWriter::DataWriters>(
          RtpHeaderExtensionElementWriter::DataWriters::WithDefaultValue(
              {{RtpHeaderExtensionWriterFactoryIdOf(HeaderExtensionElementDataType::kOriSeq), oriSeqWriter_},
               {RtpHeaderExtensionWriterFactoryIdOf(HeaderExtensionElementDataType::kAbsoluteSendTime),
                absoluteSendTimeWriter_},
               {RtpHeaderExtensionWriterFactoryIdOf(HeaderExtensionElementDataType::kPlayoutDelay),
                playoutDelayWriter_},
               {RtpHeaderExtensionWriterFactoryIdOf(HeaderExtensionElementDataType::kExtMarker), extMarkerWriter_},
               {RtpHeaderExtensionWriterFactoryIdOf(HeaderExtensionElementDataType::kTransmissionTimeOffset),
                genericFieldWriter_}},
              unknownFieldWriter_))),
      elementWriter_(std::make_shared<RtpHeaderExtensionElementWriter>(headerWriters_, dataWriters_)) {}

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
