/*
 * Turns an SDP whose playlist attributes hold http or https URIs into a media stream of
 * receive-only sections. SetSdp checks the SDP and keeps it; it must come before
 * TryBuildMediaStream, which reads the playlists again, adds one or three media sections for each
 * through AddPlaylistMediaSection, and passes the built SDP to the stream factory. A running index
 * ties the sections together: it is their position in the SDP and also their SSRC. The optional
 * mapping rewrites only the playlist URI written into a section.
 */
#include "Webrtc/StreamingMediaStreamBuilder.h"

#include "Common/System/Checks.h"
#include "Protocol/Sdp/SdpAttributeLineValue.h"
#include "Protocol/Sdp/SdpMediaLineValue.h"
#include "Protocol/Sdp/SdpSsrcAttributeValue.h"
#include "Protocol/Sdp/SdpUnknownAttributeValue.h"

#include <boost/algorithm/string/predicate.hpp>

#include <sstream>
#include <vector>

namespace tavrin {
namespace webrtc {

using protocol::sdp::SdpAttributeLineValueContent;
using protocol::sdp::SdpAttributeValueType;
using protocol::sdp::SdpMediaValueType;
using protocol::sdp::SdpXPlaylistAttributeValue;

namespace {

// Collects the playlists in the order of their attribute lines. The result is empty when the SDP
// has no such lines, and a line whose value is of another type is skipped, so callers never see a
// null entry.
std::vector<std::shared_ptr<SdpXPlaylistAttributeValue>> Playlists(const std::shared_ptr<protocol::sdp::Sdp>& sdp) {
    std::vector<std::shared_ptr<SdpXPlaylistAttributeValue>> playlists;
    protocol::sdp::ISdpHasLineValue::AttributeLineValues lines;
    if (sdp->TryGetAttributeLines(SdpAttributeValueType::kXPlaylist, &lines)) {
        for (const auto& line : lines) {
            auto playlist = std::dynamic_pointer_cast<SdpXPlaylistAttributeValue>(line->GetAttributeValue());
            if (playlist != nullptr) {
                playlists.push_back(std::move(playlist));
            }
        }
    }
    return playlists;
}

// Print only writes to a stream, so this gives the check messages a string to embed.
std::string Printed(const std::shared_ptr<protocol::sdp::Sdp>& sdp) {
    std::ostringstream stream;
    sdp->Print(&stream);
    return stream.str();
}

}  // namespace

StreamingMediaStreamBuilder::StreamingMediaStreamBuilder(
    const std::shared_ptr<const MediaStreamFactory>& mediaStreamFactory,
    const std::shared_ptr<const protocol::sdp::SdpBuilderFactory>& sdpBuilderFactory,
    const std::shared_ptr<const protocol::sdp::SdpMediaBuilderFactory>& mediaBuilderFactory,
    const std::shared_ptr<const protocol::sdp::SdpLineFactory>& lineFactory,
    boost::optional<StreamingSourceMapping> mapping)
    : mediaStreamFactory_(mediaStreamFactory),
      sdpBuilderFactory_(sdpBuilderFactory),
      mediaBuilderFactory_(mediaBuilderFactory),
      lineFactory_(lineFactory),
      mapping_(std::move(mapping)) {}

// Accepts one SDP in the life of the builder. The assignment comes last, after the checks on null,
// on an earlier SDP, on the presence of a playlist and on each URI scheme, so TryBuildMediaStream
// can rely on all of them.
void StreamingMediaStreamBuilder::SetSdp(const std::shared_ptr<protocol::sdp::Sdp>& sdp) {
    TAVRIN_CHECK(sdp != nullptr, "SDP must be set");
    TAVRIN_CHECK(sdp_ == nullptr, "SDP can be set only once. Received SDP [" << Printed(sdp) << "] when ["
                                                                             << Printed(sdp_) << "] was already set");
    const auto playlists = Playlists(sdp);
    TAVRIN_CHECK(!playlists.empty(), "SDP [" << Printed(sdp) << "] must contain at least one playlist attribute");
    // The media is fetched from these locations: only web locations are taken.
    for (const auto& playlist : playlists) {
        // URI schemes are case-insensitive, so "HTTPS" passes like "https", while "file" or an
        // empty scheme fails the check.
        const std::string scheme = playlist->GetContent().GetScheme();
        TAVRIN_CHECK(boost::iequals(scheme, "http") || boost::iequals(scheme, "https"),
                     "Playlist [" << playlist->GetContent().GetText() << "] must be an http or https URI");
    }
    sdp_ = sdp;
}

// Returns false, leaving the stream output untouched, when the SDP builder cannot build; a missing
// SDP is a failed check instead.
bool StreamingMediaStreamBuilder::TryBuildMediaStream(
    std::shared_ptr<IMediaStream>* stream, std::unique_ptr<disposable::DisposableList>* /*disposables*/) const {
    TAVRIN_CHECK(sdp_ != nullptr, "Need to call WithLocal/RemoteSdp first");
    const auto playlists = Playlists(sdp_);
    TAVRIN_CHECK(!playlists.empty(), "Programming error: SDP [" << Printed(sdp_) << "] doesn't contain any playlists");
    auto builder = sdpBuilderFactory_->CreateSdpBuilder();
    builder->WithSdp(sdp_);
    // The index runs on across playlists and is advanced by AddPlaylistMediaSection. An m3u8
    // playlist followed by one of another kind gives 0 application, 1 audio, 2 video, 3
    // application.
    unsigned int index = 0;
    for (const auto& playlist : playlists) {
        AddPlaylistMediaSection(builder, playlist, SdpMediaValueType::kApplication, &index);
        const std::string path = playlist->GetContent().GetPathUriWithoutQueryParameters().GetText();
        // The test runs on the path without its query, so parameters after the file name don't
        // hide the ending, and it ignores case: "MASTER.M3U8" also gets the audio and video
        // sections.
        if (boost::iends_with(path, "m3u8")) {
            AddPlaylistMediaSection(builder, playlist, SdpMediaValueType::kAudio, &index);
            AddPlaylistMediaSection(builder, playlist, SdpMediaValueType::kVideo, &index);
        }
    }
    std::shared_ptr<protocol::sdp::Sdp> built;
    if (!builder->TryBuildSdp(&built)) {
        return false;
    }
    // The factory wants a place for the origins; they are not handed on to the caller and go away
    // with this local.
    std::vector<std::shared_ptr<IStreamOrigin>> origins;
    *stream = mediaStreamFactory_->CreateMediaStreamFromReceivingTracks(built, &origins);
    return true;
}

// Adds one section at the given index and then advances it, so the caller can chain calls without
// counting.
void StreamingMediaStreamBuilder::AddPlaylistMediaSection(const std::shared_ptr<protocol::sdp::SdpBuilder>& builder,
                                                          const std::shared_ptr<SdpXPlaylistAttributeValue>& playlist,
                                                          const SdpMediaValueType& mediaType,
                                                          unsigned int* index) const {
    auto media = mediaBuilderFactory_->CreateSdpMediaBuilder();
    // Apart from the media type, the media line is the same for each section; what sets a playlist
    // apart is in the attributes below.
    const auto line = std::make_shared<protocol::sdp::SdpMediaLineValue>(protocol::sdp::SdpMediaLineValueContent{
        protocol::sdp::SdpStringEnum<SdpMediaValueType>(mediaType), network::Port(0), boost::none,
        protocol::sdp::SdpStringEnum<protocol::sdp::SdpMediaLineProtocolType>(
            protocol::sdp::SdpMediaLineProtocolType::kUdp),
        protocol::sdp::SdpMediaPayloadFormats(std::vector<protocol::sdp::SdpRtpPayloadType>{1}), boost::none});
    const system::Uri& uri = playlist->GetContent();
    // The label comes from the URI before the mapping, so a rewrite doesn't change it. The
    // sections of one playlist share the label.
    const std::string label = uri.GetPathUriWithoutQueryParameters().GetFileName();
    // regex_replace rewrites each match and returns the text as it was when nothing matches:
    // pattern "live" with replacement "edge" turns "live/live.m3u8" into "edge/edge.m3u8".
    const std::string text = mapping_.has_value()
                                 ? boost::regex_replace(uri.GetText(), mapping_->pattern, mapping_->replacement)
                                 : uri.GetText();
    media->WithIndexInParentSdp(*index).WithMediaLineValue(line);
    media->AddLineValue(lineFactory_->CreateSdpAttributeLineValue(
        SdpAttributeLineValueContent{SdpAttributeValueType::kXPlaylist,
                                     std::make_shared<SdpXPlaylistAttributeValue>(system::Uri(text)), boost::none}));
    // The index doubles as the SSRC, which keeps the SSRCs of the added sections distinct.
    media->AddLineValue(lineFactory_->CreateSdpAttributeLineValue(
        SdpAttributeLineValueContent{SdpAttributeValueType::kSsrc,
                                     std::make_shared<protocol::sdp::SdpSsrcAttributeValue>(
                                         *index, protocol::sdp::SdpSsrcAttributeValueType::kLabel, label),
                                     boost::none}));
    media->AddLineValue(lineFactory_->CreateSdpAttributeLineValue(SdpAttributeLineValueContent{
        SdpAttributeValueType::kRecvOnly,
        std::make_shared<protocol::sdp::SdpUnknownAttributeValue>(SdpAttributeValueType::kRecvOnly, boost::none),
        boost::none}));
    builder->AddSdpMediaBuilder(*index, media);
    // Advanced last, because the position, the SSRC and the builder slot above must all use the
    // same value.
    ++*index;
}

}  // namespace webrtc
}  // namespace tavrin
