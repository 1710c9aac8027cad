#include "RequestDescriber.h"

#include "RoomRequestDescriber.h"

#include "cluster.pb.h"
#include "kovra.pb.h"

#include <string>

namespace tavrin {
namespace testbackend {

namespace {

class Fields {
public:
    Fields& Add(const char* name, const std::string& value) {
        text_ += (text_.empty() ? "" : " ") + std::string(name) + "=" + value;
        return *this;
    }
    Fields& Secret(const char* name, bool present) { return present ? Add(name, RequestDescriber::kMasked) : *this; }
    template <typename Repeated>
    Fields& List(const char* name, const Repeated& values) {
        std::string joined;
        for (const auto& value : values) {
            joined += (joined.empty() ? "" : ",") + value;
        }
        return values.empty() ? *this : Add(name, joined);
    }
    std::string Take() { return std::move(text_); }

private:
    std::string text_;
};

template <typename Message>
bool Parse(const mq::Request& request, Message* message) {
    // Partial: a record keeps what arrived, even without the fields the message requires.
    return message->ParsePartialFromString(request.payload());
}

std::string DescribeFields(const std::string& type, const mq::Request& request) {
    Fields fields;
    std::string roomFields;
    if (RoomRequestDescriber::TryDescribe(request, &roomFields)) {
        return roomFields;
    }
    if (type == "kovra.Authenticate") {
        kovra::Authenticate message;
        if (!Parse(request, &message)) {
            return "malformed";
        }
        fields.Secret("authenticationToken", message.has_authenticationtoken());
        if (message.has_sessionid()) {
            fields.Add("sessionId", message.sessionid());
        }
        if (message.has_applicationid()) {
            fields.Add("applicationId", message.applicationid());
        }
        fields.Add("platform", message.platform()).Add("apiVersion", std::to_string(message.apiversion()));
    } else if (type == "kovra.SetupStream") {
        kovra::SetupStream message;
        if (!Parse(request, &message)) {
            return "malformed";
        }
        const auto& create = message.createstream();
        fields.Secret("streamToken", message.has_streamtoken()).Add("sessionId", create.sessionid());
        if (create.has_originstreamid()) {
            fields.Add("originStreamId", create.originstreamid());
        }
        if (create.has_sourceuri()) {
            fields.Add("sourceUri", create.sourceuri());
        }
        fields.List("options", create.options()).List("tags", create.tags());
        if (create.has_createofferdescription()) {
            fields.List("offer", create.createofferdescription().options());
        }
    } else if (type == "kovra.SetRemoteDescription") {
        kovra::SetRemoteDescription message;
        if (!Parse(request, &message)) {
            return "malformed";
        }
        fields.Add("streamId", message.streamid())
            .Add("sdpBytes", std::to_string(message.sessiondescription().sdp().size()));
    } else if (type == "kovra.DestroyStream") {
        kovra::DestroyStream message;
        if (!Parse(request, &message)) {
            return "malformed";
        }
        fields.Add("streamId", message.streamid()).Add("reason", message.reason());
    } else if (type == "kovra.IssueAuthenticationToken") {
        kovra::IssueAuthenticationToken message;
        if (!Parse(request, &message)) {
            return "malformed";
        }
        fields.Add("applicationId", message.applicationid())
            .Secret("secret", message.has_secret())
            .List("capabilities", message.capabilities());
    } else if (type == "kovra.IssueStreamToken") {
        kovra::IssueStreamToken message;
        if (!Parse(request, &message)) {
            return "malformed";
        }
        fields.Add("applicationId", message.applicationid())
            .Secret("secret", message.has_secret())
            .Add("sessionId", message.sessionid());
        if (message.has_originstreamid()) {
            fields.Add("originStreamId", message.originstreamid());
        }
        fields.List("capabilities", message.capabilities());
    } else if (type == "kovra.ListStreams") {
        kovra::ListStreams message;
        if (!Parse(request, &message)) {
            return "malformed";
        }
        fields.Add("applicationId", message.applicationid())
            .Secret("secret", message.has_secret())
            .Add("start", message.start())
            .Add("length", std::to_string(message.length()));
    } else if (type == "cluster.PingService") {
        cluster::PingService message;
        if (!Parse(request, &message)) {
            return "malformed";
        }
        fields.Add("service", message.service());
    } else {
        // A type the backend does not read: its payload may hold anything, so none of it is kept.
        fields.Add("payloadBytes", std::to_string(request.payload().size()));
    }
    return fields.Take();
}

}  // namespace

RecordedRequest RequestDescriber::Describe(const mq::Request& request) {
    return RecordedRequest{request.type(), request.requestid(), DescribeFields(request.type(), request)};
}

RecordedRequest RequestDescriber::DescribePush(const std::string& sessionId, const std::string& frame) {
    mq::Response response;
    if (!response.ParseFromString(frame)) {
        return RecordedRequest{"(no envelope)", "", "to=" + sessionId};
    }
    return RecordedRequest{response.type(), response.requestid(),
                           "to=" + sessionId + " " + RoomRequestDescriber::DescribePush(response)};
}

}  // namespace testbackend
}  // namespace tavrin
