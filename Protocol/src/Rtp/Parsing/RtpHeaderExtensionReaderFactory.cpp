/*
 * Wires up two separate readers. The block reader gets a scanner over the given extension map, so
 * its ids follow that map. The element reader gets a table of header readers keyed by profile and
 * a table of data readers keyed by id, both fixed here, so a map passed to the constructor does
 * not change how it picks a data reader.
 */
#include "Rtp/Parsing/RtpHeaderExtensionReaderFactory.h"

#include "Protocol/Rtp/Parsing/OneByteRtpHeaderExtensionElementHeader.h"
#include "Protocol/Rtp/Parsing/RtpHeaderExtensionElementDataOfKnownSize.h"
#include "Protocol/Rtp/Parsing/RtpHeaderExtensionElementDataOfUnknownSize.h"
#include "Protocol/Rtp/Parsing/RtpHeaderExtensionElementForm.h"
#include "Protocol/Rtp/Parsing/TwoBytesRtpHeaderExtensionElementHeader.h"
#include "Rtp/Parsing/RtpHeaderExtensionElementDataOfKnownSizeReader.h"
#include "Rtp/Parsing/RtpHeaderExtensionElementDataOfUnknownSizeReader.h"
#include "Rtp/Parsing/RtpHeaderExtensionElementHeaderReader.h"

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

namespace {

using sdp::HeaderExtensionElementDataType;
using sdp::HeaderExtensionElementId;

// Uses a kind's number as its element id, the same numbering that
// RtpHeaderExtensionMap::CreateDefault binds. The two readers therefore agree on ids under the
// default map, but need not under another one.
constexpr HeaderExtensionElementId IdOf(HeaderExtensionElementDataType kind) {
    return static_cast<HeaderExtensionElementId>(kind);
}

}  // namespace

RtpHeaderExtensionReaderFactory::RtpHeaderExtensionReaderFactory()
    : RtpHeaderExtensionReaderFactory(RtpHeaderExtensionMap::CreateDefault()) {}

// Members are initialised in the order the class declares them, and the later ones use the earlier
// ones: single readers first, then the two tables that hold them, then the element reader over the
// tables. Moving a table's declaration above its readers would make it copy pointers that are not
// yet constructed. The map is moved from only in the last initialiser, its single use.
RtpHeaderExtensionReaderFactory::RtpHeaderExtensionReaderFactory(
    std::shared_ptr<const RtpHeaderExtensionMap> extensionMap)
    : oneByteHeaderReader_(
          std::make_shared<RtpHeaderExtensionElementHeaderReader<OneByteRtpHeaderExtensionElementHeader>>()),
      twoBytesHeaderReader_(
          std::make_shared<RtpHeaderExtensionElementHeaderReader<TwoBytesRtpHeaderExtensionElementHeader>>()),
      oriSeqReader_(std::make_shared<RtpHeaderExtensionElementDataOfKnownSizeReader<RtpHeaderExtensionElementData64>>(
          IdOf(HeaderExtensionElementDataType::kOriSeq))),
      absoluteSendTimeReader_(
          std::make_shared<RtpHeaderExtensionElementDataOfKnownSizeReader<RtpHeaderExtensionElementData24>>(
              IdOf(HeaderExtensionElementDataType::kAbsoluteSendTime))),
      playoutDelayReader_(
          std::make_shared<RtpHeaderExtensionElementDataOfKnownSizeReader<RtpHeaderExtensionElementData24>>(
              IdOf(HeaderExtensionElementDataType::kPlayoutDelay))),
      extMarkerReader_(std::make_shared<RtpHeaderExtensionElementDataOfKnownSizeReader<RtpHeaderExtensionElementData8>>(
          IdOf(HeaderExtensionElementDataType::kExtMarker))),
      transmissionTimeOffsetReader_(
          std::make_shared<
              RtpHeaderExtensionElementDataOfUnknownSizeReader<RtpHeaderExtensionElementDataOfGenericField>>(
              IdOf(HeaderExtensionElementDataType::kTransmissionTimeOffset))),
      headerReaders_(std::make_shared<RtpHeaderExtensionElementReader::HeaderReaders>(
          RtpHeaderExtensionElementReader::HeaderReaders::WithDefaultValue(
              {{kOneByteHeaderExtensionProfile, oneByteHeaderReader_},
               {kTwoByteHeaderExtensionProfile, twoBytesHeaderReader_}},
              twoBytesHeaderReader_))),
      dataReaders_(std::make_shared<RtpHeaderExtensionElementReader::DataReaders>(
          RtpHeaderExtensionElementReader::DataReaders::WithDefaultFunction(
              {{oriSeqReader_->GetHeaderExtensionElementId(), oriSeqReader_},
               {absoluteSendTimeReader_->GetHeaderExtensionElementId(), absoluteSendTimeReader_},
               {playoutDelayReader_->GetHeaderExtensionElementId(), playoutDelayReader_},
               {extMarkerReader_->GetHeaderExtensionElementId(), extMarkerReader_},
               {transmissionTimeOffsetReader_->GetHeaderExtensionElementId(), transmissionTimeOffsetReader_}},
              [](const HeaderExtensionElementId& id) -> std::shared_ptr<IRtpHeaderExtensionElementDataReader> {
                  // Serves ids without an entry above, which includes known kinds such as audio
                  // level and video orientation. A function is used here instead of one shared
                  // default value because the reader is constructed with the id that was asked
                  // for.
                  return std::make_shared<
                      RtpHeaderExtensionElementDataOfUnknownSizeReader<RtpHeaderExtensionElementDataOfUnknownField>>(
                      id);
              }))),
      elementReader_(std::make_shared<RtpHeaderExtensionElementReader>(headerReaders_, dataReaders_)),
      headerExtensionReader_(std::make_shared<RtpHeaderExtensionElementScanner>(std::move(extensionMap))) {}

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
