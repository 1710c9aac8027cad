/*
 * Builds the audio tail source for the configured socket address: it finds the builder of that
 * address, registers the output identifier with its demultiplexer filter and asks it for the tail.
 */
#include "Media/MpegTs/MpegTsSocketAudioSourceBuilder.h"

#include "Media/MpegTs/MpegTsDemultiplexerFilter.h"
#include "Media/MpegTs/MpegTsSocketMediaSourceAddressProvider.h"
#include "Media/MpegTs/MpegTsSocketMediaSourceBuilder.h"
#include "Media/MpegTs/MpegTsSocketMediaSourceBuilderProvider.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace media {
namespace mpegts {

IMediaSourceBuilder& MpegTsSocketAudioSourceBuilder::WithMediaSourceIdentifier(
    const pipeline::PayloadIdentifier& identifier) {
    outputPayloadIdentifier_ = identifier;
    return *this;
}

std::shared_ptr<IMediaSource> MpegTsSocketAudioSourceBuilder::BuildMediaSource() const {
    // WithMediaSourceIdentifier must have been called before, as the identifier is dereferenced
    // below.
    TAVRIN_CHECK(outputPayloadIdentifier_, "outputPayloadIdentifier_ should be set");
    const std::string& address = addressProvider_->GetSourceAddress();
    const auto builder = builderProvider_->GetMpegTsSocketMediaSourceBuilder(address);
    // Registration precedes the next call because that call may build the head, and the identifier
    // should be known before packets flow.
    builder->GetMpegTsDemultiplexerFilter()->RegisterAudioPayloadIdentifier(*outputPayloadIdentifier_);
    return builder->GetOrBuildTailAudioMediaSourceWithHeadController(address);
}

}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
