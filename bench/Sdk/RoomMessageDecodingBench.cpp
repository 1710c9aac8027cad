// Decoding a pushed room event of 1,000 members and a conversation event of 500 chat messages into the
// SDK's records, against plain protobuf parsing of the same bytes, with allocations per decode.
#include "Api/Protocol/ChatUtilities.h"
#include "Api/Protocol/RoomUtilities.h"

#include "Support/AllocationCounter.h"

#include "chat.pb.h"

#include <benchmark/benchmark.h>

#include <string>
#include <utility>

namespace {

// Two builders make fixed protobuf events and serialize them, and two templates time reading the
// bytes back. PlainParse stops at the protobuf message, while ParseAndConvert goes on to the SDK's
// records, so the gap between the two results for one event is the cost of the conversion. The
// benchmarks at the end pair each builder with both templates, and each holds its bytes in a
// static made before the timed loop.
std::string RoomEventBytes() {
    ::chat::RoomEvent event;
    event.set_sessionid("session-0000000001");
    event.set_roomid("room-00000000000000000001");
    event.set_eventtype(::chat::MemberUpdated);
    for (int i = 0; i < 1000; ++i) {
        auto* member = event.add_members();
        member->set_sessionid("session-" + std::to_string(1000000 + i));
        member->set_screenname("Member number " + std::to_string(i));
        // Members 0, 10, up to 990 become presenters: 100 of them, against 900 in the audience.
        member->set_role(i % 10 == 0 ? ::roomapi::Presenter : ::roomapi::Audience);
        member->set_state(::roomapi::Active);
        member->set_lastupdate(1700000000000 + i);
        // Two streams a member, so the event carries 2,000 of them; member 7 gets stream-7-0 as
        // User and stream-7-1 as Presentation.
        for (int s = 0; s < 2; ++s) {
            auto* stream = member->add_streams();
            stream->set_type(s == 0 ? ::roomapi::User : ::roomapi::Presentation);
            stream->set_uri("tavrin://cluster.example/stream-" + std::to_string(i) + "-" + std::to_string(s));
            stream->set_audiostate(::roomapi::TrackEnabled);
            stream->set_videostate(::roomapi::TrackDisabled);
        }
    }
    auto* room = event.mutable_room();
    room->set_roomid("room-00000000000000000001");
    room->set_name("Town hall");
    room->set_description("Everyone");
    room->set_type(::roomapi::TownHall);
    event.set_timestamp(1700000000000);
    return event.SerializeAsString();
}

std::string ConversationEventBytes() {
    ::chat::RoomConversationEvent event;
    event.set_roomid("room-00000000000000000001");
    event.set_eventtype(::chat::Message);
    for (int i = 0; i < 500; ++i) {
        auto* message = event.add_chatmessages();
        message->set_messageid("message-" + std::to_string(100000 + i));
        message->set_timestamp(1700000000000 + i);
        message->set_deletedtimestamp(0);
        auto* from = message->mutable_from();
        // The 500 messages share 50 senders, ten messages each: message 57 comes from
        // session-1000007, as message 7 does.
        from->set_sessionid("session-" + std::to_string(1000000 + i % 50));
        from->set_screenname("Member number " + std::to_string(i % 50));
        from->set_role(::roomapi::Participant);
        from->set_lastupdate(1700000000000);
        message->set_message("A chat message of ordinary length, number " + std::to_string(i));
        message->set_mimetype("text/plain");
    }
    return event.SerializeAsString();
}

template <typename Message>
void PlainParse(benchmark::State& state, const std::string& bytes) {
    tavrin::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        // A new message each round, so no round reuses memory kept by an earlier parse, and
        // creating and destroying it are part of the time.
        Message message;
        benchmark::DoNotOptimize(message.ParseFromString(bytes));
    }
    // Throughput is counted in serialized input bytes here and in ParseAndConvert, so the two
    // rates for one event compare directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

template <typename Message>
void ParseAndConvert(benchmark::State& state, const std::string& bytes) {
    tavrin::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        Message message;
        if (!message.ParseFromString(bytes)) {
            // SkipWithError only marks the run as failed and does not leave the loop, hence the
            // break.
            state.SkipWithError("undecodable");
            break;
        }
        // As the dispatch does: the texts are taken out of the decoded message.
        auto data = tavrin::sdk::api::protocol::ChatUtilities::Convert(std::move(message));
        benchmark::DoNotOptimize(data);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void BM_RoomEvent1000Members_PlainProtobuf(benchmark::State& state) {
    // The benchmark library may call this function several times while it settles the iteration
    // count; the static builds the bytes on the first call only.
    static const std::string bytes = RoomEventBytes();
    PlainParse<::chat::RoomEvent>(state, bytes);
}
BENCHMARK(BM_RoomEvent1000Members_PlainProtobuf);

void BM_RoomEvent1000Members_Decoded(benchmark::State& state) {
    static const std::string bytes = RoomEventBytes();
    ParseAndConvert<::chat::RoomEvent>(state, bytes);
}
BENCHMARK(BM_RoomEvent1000Members_Decoded);

void BM_Conversation500Messages_PlainProtobuf(benchmark::State& state) {
    static const std::string bytes = ConversationEventBytes();
    PlainParse<::chat::RoomConversationEvent>(state, bytes);
}
BENCHMARK(BM_Conversation500Messages_PlainProtobuf);

void BM_Conversation500Messages_Decoded(benchmark::State& state) {
    static const std::string bytes = ConversationEventBytes();
    ParseAndConvert<::chat::RoomConversationEvent>(state, bytes);
}
BENCHMARK(BM_Conversation500Messages_Decoded);

}  // namespace
