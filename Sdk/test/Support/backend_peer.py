"""A secure WebSocket server on loopback, the independent peer of the backend client tests.

usage: backend_peer.py <mode> <certificate> <key> <folder of the .proto files> <scratch folder>
                       [server ping interval in seconds, 0 for none] [highest TLS version: 1.2 or 1.3]

Written on python3-websockets (the server) and python3-protobuf (the messages, generated from the
same .proto files with protoc). Prints "PORT <n>" once it listens on 127.0.0.1, then one line per
event on standard output:
  OPEN                          a client completed the opening handshake
  CLOSE <code> <reason>         the connection ended, with the client's close code and reason
  PING                          a ping from the client arrived (answered by the library)
  PONG <hex>                    the client answered our ping
  BINARY <hex> / TEXT <text>    (mode echo) a message arrived; it is sent back as it came
  REQUEST <type> id=<id> k=v..  (mode backend) an mq.Request arrived, decoded field by field

Mode echo: a binary message "close-1000" makes the server close with 1000 "bye"; "ping-me" makes it
ping with the payload "abcd".
Mode backend: answers the backend requests (kovra.Authenticate, kovra.SetupStream,
kovra.SetRemoteDescription, kovra.DestroyStream and its pushed kovra.StreamEnded, cluster.PingService)
and the room and chat requests: a joined room pushes chat.RoomEvent MemberJoined with the joiner, a
message sent to a room comes back in a pushed chat.RoomConversationEvent, a history holds up to three
messages "h0".., a created room "already-exists" as "room-created", and a room counts 12 audience and
1 presenter. Room and chat requests are printed with their nested fields flattened (member.Role=2).
The ping's service chooses a fault: "error" answers mq.Error "not-found", "silent" never answers,
"garbage" sends a frame that is no envelope before the answer, "close" drops the connection without
a closing handshake. A token "refused" is answered "unauthorized".
"""
import asyncio, glob, importlib, logging, os, ssl, subprocess, sys

import websockets

mode, certificate, key, proto_dir, scratch = sys.argv[1:6]
server_ping_interval = float(sys.argv[6]) if len(sys.argv) > 6 and float(sys.argv[6]) > 0 else None
highest_tls = sys.argv[7] if len(sys.argv) > 7 else "1.3"

protos = sorted(glob.glob(os.path.join(proto_dir, "*.proto")))
subprocess.run(["protoc", "--python_out=" + scratch, "-I", proto_dir] + protos, check=True)
sys.path.insert(0, scratch)
mq = importlib.import_module("mq_pb2")
kovra = importlib.import_module("kovra_pb2")
cluster = importlib.import_module("cluster_pb2")
chat = importlib.import_module("chat_pb2")
roomapi = importlib.import_module("roomapi_pb2")


def say(text):
    print(text, flush=True)


class PingSeen(logging.Handler):
    def emit(self, record):
        # The library logs every frame it reads: "< PING ...".
        if record.getMessage().startswith("< PING"):
            say("PING")


protocol_logger = logging.getLogger("websockets")
protocol_logger.setLevel(logging.DEBUG)
protocol_logger.addHandler(PingSeen())
protocol_logger.propagate = False

connections = 0


def envelope(request_id, message):
    response = mq.Response()
    response.requestId = request_id
    response.type = message.DESCRIPTOR.full_name
    response.payload = message.SerializeToString()
    return response.SerializeToString()


def fields(message):
    parts = []
    for descriptor, value in message.ListFields():
        if descriptor.label == descriptor.LABEL_REPEATED:
            value = ",".join(str(item) for item in value)
        parts.append("%s=%s" % (descriptor.name, value))
    return " ".join(parts)


async def backend(websocket, session_id):
    async for frame in websocket:
        request = mq.Request()
        request.ParseFromString(frame)
        say("REQUEST %s id=%s %s" % (request.type, request.requestId, describe(request)))
        if request.type == "kovra.Authenticate":
            authenticate = kovra.Authenticate()
            authenticate.ParseFromString(request.payload)
            response = kovra.AuthenticateResponse()
            response.status = "unauthorized" if authenticate.authenticationToken == "refused" else "ok"
            response.sessionId = session_id
            await websocket.send(envelope(request.requestId, response))
        elif request.type == "kovra.SetupStream":
            setup = kovra.SetupStream()
            setup.ParseFromString(request.payload)
            response = kovra.SetupStreamResponse()
            response.status = "ok"
            created = response.createStreamResponse
            created.status = "ok"
            created.streamId = "stream-" + request.requestId
            created.streamUris.append("rtsp://media.example/" + created.streamId)
            server = created.rtcConfiguration.iceServers.add()
            server.urls.append("turn:turn.example:3478")
            server.username = "user"
            server.credential = "pass"
            if setup.createStream.HasField("createOfferDescription"):
                offer = created.createOfferDescriptionResponse
                offer.status = "ok"
                offer.sessionDescription.type = kovra.offer
                offer.sessionDescription.sdp = "v=0 offer for " + setup.createStream.createOfferDescription.options[0]
            await websocket.send(envelope(request.requestId, response))
        elif request.type == "kovra.SetRemoteDescription":
            response = kovra.SetRemoteDescriptionResponse()
            response.status = "ok"
            await websocket.send(envelope(request.requestId, response))
        elif request.type == "kovra.DestroyStream":
            destroy = kovra.DestroyStream()
            destroy.ParseFromString(request.payload)
            response = kovra.DestroyStreamResponse()
            response.status = "ok"
            await websocket.send(envelope(request.requestId, response))
            ended = kovra.StreamEnded()
            ended.extraText1 = "x"
            ended.streamId = destroy.streamId
            ended.reason = "ended"
            await websocket.send(envelope("", ended))
        elif request.type.startswith("chat."):
            await room_request(websocket, request, chat_request(request))
        elif request.type == "cluster.PingService":
            ping = cluster.PingService()
            ping.ParseFromString(request.payload)
            if ping.service == "silent":
                continue
            if ping.service == "close":
                websocket.transport.abort()
                return
            if ping.service == "error":
                error = mq.Error()
                error.reason = "not-found"
                await websocket.send(envelope(request.requestId, error))
                continue
            if ping.service == "garbage":
                await websocket.send(b"\x00\xffnot an envelope")
            response = cluster.PingServiceResponse()
            response.status = "ok"
            await websocket.send(envelope(request.requestId, response))


def flat(message, prefix=""):
    parts = []
    for descriptor, value in message.ListFields():
        name = prefix + descriptor.name
        repeated = descriptor.label == descriptor.LABEL_REPEATED
        if descriptor.type == descriptor.TYPE_MESSAGE:
            items = value if repeated else [value]
            for index, item in enumerate(items):
                parts.append(flat(item, name + ("[%d]." % index if repeated else ".")))
        elif repeated:
            parts.append("%s=%s" % (name, ",".join(str(item) for item in value)))
        else:
            parts.append("%s=%s" % (name, value))
    return " ".join(part for part in parts if part)


def history_message(index, room_id):
    message = chat.ChatMessage()
    message.messageId = "h%d" % index
    message.timeStamp = 1000 + index
    getattr(message, "from").screenName = "Bot"
    getattr(message, "from").role = roomapi.Moderator
    getattr(message, "from").lastUpdate = 5
    message.message = "history %d of %s" % (index, room_id)
    message.deletedTimeStamp = 0
    message.mimetype = "text/plain"
    return message


async def room_request(websocket, request, message):
    """Answers a chat request; False for a type it does not know."""
    if request.type == "chat.JoinRoom":
        response = chat.JoinRoomResponse()
        response.status = "ok"
        response.room.RoomId = message.roomId if message.HasField("roomId") else "room-" + message.alias
        response.room.Name = "Lobby"
        response.room.Description = ""
        response.room.Type = roomapi.TownHall
        response.room.Options.append("moderated")
        response.members.add().CopyFrom(message.member)
        other = response.members.add()
        other.SessionId, other.ScreenName, other.Role = "other", "Bob", roomapi.Audience
        other.State, other.LastUpdate = roomapi.Passive, 7
        response.self.CopyFrom(message.member)
        response.options.append("joined")
        await websocket.send(envelope(request.requestId, response))
        event = chat.RoomEvent()
        event.RoomId = response.room.RoomId
        event.EventType = chat.MemberJoined
        event.Members.add().CopyFrom(message.member)
        event.Timestamp = 1500
        await websocket.send(envelope("", event))
    elif request.type == "chat.SendMessageToRoom":
        response = chat.SendMessageToRoomResponse()
        response.status = "ok"
        await websocket.send(envelope(request.requestId, response))
        event = chat.RoomConversationEvent()
        event.RoomId = message.roomId
        event.EventType = chat.Message
        event.ChatMessages.add().CopyFrom(message.chatMessage)
        await websocket.send(envelope("", event))
    elif request.type == "chat.FetchRoomConversation":
        response = chat.FetchRoomConversationResponse()
        response.status = "ok"
        for index in range(min(message.batchSize, 3)):
            response.chatMessages.add().CopyFrom(history_message(index, message.roomId))
        response.extraFlag3 = False
        response.extraFlag4 = False
        await websocket.send(envelope(request.requestId, response))
    elif request.type == "chat.CreateRoom":
        response = chat.CreateRoomResponse()
        response.status = "already-exists"
        response.room.CopyFrom(message.room)
        response.room.RoomId = "room-created"
        await websocket.send(envelope(request.requestId, response))
    elif request.type == "chat.GetRoomParticipantInfo":
        response = chat.GetRoomParticipantInfoResponse()
        response.status = "ok"
        for role, count in ((roomapi.Audience, 12), (roomapi.Presenter, 1)):
            entry = response.ParticipantCounts.add()
            entry.Role, entry.Count = role, count
        await websocket.send(envelope(request.requestId, response))
    elif request.type == "chat.UpdateMember":
        response = chat.UpdateMemberResponse()
        response.status = "ok"
        response.lastUpdate = message.member.LastUpdate
        await websocket.send(envelope(request.requestId, response))
    elif request.type in ("chat.LeaveRoom", "chat.DestroyRoom", "chat.UpdateRoom"):
        response = getattr(chat, request.type.split(".")[1] + "Response")()
        response.status = "ok"
        await websocket.send(envelope(request.requestId, response))
    else:
        return False
    return True


def chat_request(request):
    message = getattr(chat, request.type.split(".")[1])()
    message.ParseFromString(request.payload)
    return message


def describe(request):
    classes = {"kovra.Authenticate": kovra.Authenticate, "kovra.SetupStream": kovra.SetupStream,
               "kovra.SetRemoteDescription": kovra.SetRemoteDescription,
               "kovra.DestroyStream": kovra.DestroyStream, "cluster.PingService": cluster.PingService}
    if request.type.startswith("chat."):
        return flat(chat_request(request))
    if request.type not in classes:
        return ""
    message = classes[request.type]()
    message.ParseFromString(request.payload)
    if request.type == "kovra.SetupStream":
        create = message.createStream
        return "streamToken=%s %s offer=%s" % (message.streamToken, fields(create),
                                               ",".join(create.createOfferDescription.options))
    return fields(message)


async def echo(websocket):
    async for frame in websocket:
        if frame == b"close-1000":
            await websocket.close(1000, "bye")
            return
        if frame == b"ping-me":
            waiter = await websocket.ping(b"abcd")
            await waiter
            say("PONG 61626364")
            continue
        say(("BINARY " + frame.hex()) if isinstance(frame, bytes) else ("TEXT " + frame))
        await websocket.send(frame)


async def handler(websocket, path=None):
    global connections
    connections += 1
    say("OPEN")
    try:
        if mode == "echo":
            await echo(websocket)
        else:
            await backend(websocket, "session-%d" % connections)
    except websockets.exceptions.ConnectionClosed:
        pass
    finally:
        await websocket.wait_closed()
        say("CLOSE %s %s" % (websocket.close_code, websocket.close_reason))


async def main():
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(certificate, key)
    if highest_tls == "1.2":
        context.maximum_version = ssl.TLSVersion.TLSv1_2
    async with websockets.serve(handler, "127.0.0.1", 0, ssl=context, ping_interval=server_ping_interval,
                                max_size=None) as server:
        say("PORT %d" % server.sockets[0].getsockname()[1])
        await asyncio.Future()


asyncio.run(main())
