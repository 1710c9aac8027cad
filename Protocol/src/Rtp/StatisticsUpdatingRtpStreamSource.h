#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Protocol/Rtp/Parsing/RtpSsrc.h"
#include "Protocol/Rtp/RtpStatistics.h"
#include "Protocol/Rtp/RtpStatisticsManager.h"
#include "Protocol/Rtp/StatisticsType.h"
#include "Rtp/PayloadOfFlow.h"
#include "Rtp/RtpStatisticsRecordFactory.h"

#include <cstdint>
#include <memory>
#include <ostream>
#include <utility>

namespace tavrin {
namespace protocol {
namespace rtp {

// Counts every RTP or SRTP payload of one stream into the statistics of the stream identifier and the
// SSRC of its first RTP payload, made in the manager on that payload and removed with this stage.
// Other payloads pass untouched. Both pipeline forms. The only writer of those statistics, on its pipeline's thread.
template <typename Identifier, typename Key, typename KeyHash,
          typename Flow = const std::shared_ptr<pipeline::Payload>&>
class StatisticsUpdatingRtpStreamSource final : public pipeline::IPayloadFilter2<Flow> {
public:
    using Manager = RtpStatisticsManager<Key, KeyHash>;

    StatisticsUpdatingRtpStreamSource(StatisticsType type, const Identifier& identifier,
                                      std::shared_ptr<const RtpStatisticsRecordFactory> recordFactory,
                                      std::shared_ptr<Manager> manager)
        : type_(type),
          identifier_(identifier),
          recordFactory_(std::move(recordFactory)),
          manager_(std::move(manager)) {}

    void Print(std::ostream* stream) const override {
        *stream << "StatisticsUpdatingRtpStreamSource[Identifier=" << identifier_ << ", StatisticsType=" << type_
                << "]";
    }

    void ApplyFilter(Flow flow, const pipeline::MediaSinkHandler2<Flow>& sink) override {
        const std::shared_ptr<pipeline::Payload>& payload = PayloadOfFlow(flow);
        const pipeline::MediaType mediaType = payload->GetMediaType();
        if (mediaType == pipeline::MediaType::kRtp || mediaType == pipeline::MediaType::kSrtp) {
            if (!statistics_) {
                const Key key{identifier_,
                              parsing::RtpSsrc(static_cast<uint32_t>(payload->GetPayloadIdentifier().GetValue()))};
                registration_ = manager_->CreateIfNotExist(type_, key);
                manager_->TryGetStatistics(type_, key, &statistics_);
            }
            if (statistics_) {
                // By value: the statistics reuse the records no reader holds any more.
                statistics_->UpdateStatisticsRecord([this, &payload](const RtpStatisticsRecord* current) {
                    return current != nullptr ? recordFactory_->NextRecord(*current, *payload)
                                              : recordFactory_->InitialRecord(*payload);
                });
            }
        }
        sink(std::forward<Flow>(flow));
    }

private:
    const StatisticsType type_;
    const Identifier identifier_;
    const std::shared_ptr<const RtpStatisticsRecordFactory> recordFactory_;
    const std::shared_ptr<Manager> manager_;
    std::shared_ptr<RtpStatistics> statistics_;
    // Owns the entry when this stage made it.
    std::unique_ptr<disposable::IDisposable> registration_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
