"""An independent client of the test backend's rooms and chat: python3-websockets over TLS,
python3-protobuf messages generated with protoc from the SDK's .proto files.

usage: room_client.py <mode> <wss URI> <CA bundle> <folder of the .proto files> <scratch folder>
                      <application id> <secret>

Prints one line per result on standard output.
Mode room: two sessions create and join one room; each sees the other's join, the second's update
  (after a conflict on an older time stamp) and its chat message; history, counts, leave and destroy.
Mode rejoin: two sessions join one room; after "READY <session id>" the first one's connection is
  expected to drop; the second sees it leave and changes its member; the first reconnects with its
  session id, joins again and reads the room as it is now.
"""
import asyncio, glob, importlib, os, ssl, subprocess, sys

import websockets

mode, uri, ca_bundle, proto_dir, scratch, application_id, secret = sys.argv[1:8]

protos = sorted(glob.glob(os.path.join(proto_dir, "*.proto")))
subprocess.run(["protoc", "--python_out=" + scratch, "-I", proto_dir] + protos, check=True)
sys.path.insert(0, scratch)
mq = importlib.import_module("mq_pb2")
kovra = importlib.import_module("kovra_pb2")
chat = importlib.import_module("chat_pb2")
roomapi = importlib.import_module("roomapi_pb2")


def say(text):
    print(text, flush=True)


class Channel:
    def __init__(self, websocket):
        self.websocket = websocket
        self.next_id = 0
        self.events = []
        self.session_id = ""

    async def call(self, message, answer_class):
        request = mq.Request()
        request.requestId = str(self.next_id)
        self.next_id += 1
        request.type = message.DESCRIPTOR.full_name
        request.payload = message.SerializeToString()
        await self.websocket.send(request.SerializeToString())
        while True:
            response = mq.Response()
            response.ParseFromString(await asyncio.wait_for(self.websocket.recv(), 10))
            if response.requestId != request.requestId:
                self.events.append(response)
                continue
            if response.type == "mq.Error":
                error = mq.Error()
                error.ParseFromString(response.payload)
                raise RuntimeError("mq.Error " + error.reason)
            answer = answer_class()
            answer.ParseFromString(response.payload)
            return answer

    async def event(self, event_class, timeout=5, kind=None):
        """The next pushed event of that class (and kind); other pushes on the way are passed over."""
        name = event_class.DESCRIPTOR.full_name
        while True:
            if not self.events:
                response = mq.Response()
                response.ParseFromString(await asyncio.wait_for(self.websocket.recv(), timeout))
                self.events.append(response)
            response = self.events.pop(0)
            if response.type == name and response.requestId == "":
                event = event_class()
                event.ParseFromString(response.payload)
                if kind is None or event.EventType == kind:
                    return event


def context():
    tls = ssl.create_default_context(cafile=ca_bundle)
    tls.minimum_version = ssl.TLSVersion.TLSv1_2
    return tls


async def authenticate(channel, session_id=None):
    message = kovra.Authenticate()
    message.clientVersion = "2026-01-01T00:00:00Z"
    message.deviceId = "device"
    message.platform = "ios"
    message.platformVersion = "1"
    message.apiVersion = 5
    message.applicationId = application_id
    message.authenticationToken = secret
    if session_id:
        message.sessionId = session_id
    response = await channel.call(message, kovra.AuthenticateResponse)
    channel.session_id = response.sessionId
    return response


async def create(channel, name, alias):
    message = chat.CreateRoom()
    message.sessionId = channel.session_id
    message.room.Name = name
    message.room.Description = "a room"
    message.room.Type = roomapi.MultiPartyChat
    message.room.Alias = alias
    return await channel.call(message, chat.CreateRoomResponse)


async def join(channel, screen_name, room_id=None, alias=None):
    message = chat.JoinRoom()
    if room_id:
        message.roomId = room_id
    if alias:
        message.alias = alias
    message.sessionId = channel.session_id
    message.member.SessionId = channel.session_id
    message.member.ScreenName = screen_name
    message.member.Role = roomapi.Participant
    message.member.State = roomapi.Active
    message.member.LastUpdate = 0
    message.timestamp = 0
    return await channel.call(message, chat.JoinRoomResponse)


async def update(channel, room_id, screen_name, last_update):
    message = chat.UpdateMember()
    message.sessionId = channel.session_id
    message.roomId = room_id
    message.member.SessionId = channel.session_id
    message.member.ScreenName = screen_name
    message.member.LastUpdate = last_update
    message.member.UpdateStreams = False
    message.timestamp = last_update
    return await channel.call(message, chat.UpdateMemberResponse)


async def room_flow():
    async with websockets.connect(uri, ssl=context()) as first, websockets.connect(uri, ssl=context()) as second:
        ann, bob = Channel(first), Channel(second)
        await authenticate(ann)
        await authenticate(bob)
        created = await create(ann, "Lobby", "lobby")
        room_id = created.room.RoomId
        say("CREATE %s %s" % (created.status, room_id))
        again = await create(bob, "Other", "lobby")
        say("CREATE_AGAIN %s same=%s" % (again.status, again.room.RoomId == room_id))

        joined = await join(ann, "Ann", room_id=room_id)
        say("JOIN_A %s members=%d self=%s" % (joined.status, len(joined.members),
                                               joined.self.SessionId == ann.session_id))
        joined = await join(bob, "Bob", alias="lobby")
        say("JOIN_B %s members=%d" % (joined.status, len(joined.members)))
        event = await ann.event(chat.RoomEvent)
        say("A_SAW %d %s" % (event.EventType, event.Members[0].ScreenName))

        conflict = await update(bob, room_id, "Robert", joined.self.LastUpdate - 1)
        say("CONFLICT %s newer=%s" % (conflict.status, conflict.lastUpdate == joined.self.LastUpdate))
        updated = await update(bob, room_id, "Robert", conflict.lastUpdate)
        say("UPDATE %s moved=%s" % (updated.status, updated.lastUpdate > conflict.lastUpdate))
        event = await ann.event(chat.RoomEvent)
        say("A_SAW_UPDATE %d %s" % (event.EventType, event.Members[0].ScreenName))

        message = chat.SendMessageToRoom()
        message.roomId = room_id
        posted = message.chatMessage
        posted.messageId = ""
        posted.timeStamp = 0
        getattr(posted, "from").sessionId = bob.session_id
        getattr(posted, "from").screenName = "Robert"
        getattr(posted, "from").role = roomapi.Participant
        getattr(posted, "from").lastUpdate = 0
        posted.message = "hello"
        posted.deletedTimeStamp = 0
        posted.mimetype = "text/plain"
        say("SEND " + (await bob.call(message, chat.SendMessageToRoomResponse)).status)
        event = await ann.event(chat.RoomConversationEvent)
        heard = event.ChatMessages[0]
        say("A_SAW_MESSAGE %s %s from=%s stamped=%s" % (heard.message, heard.messageId,
                                                        getattr(heard, "from").sessionId == bob.session_id,
                                                        heard.timeStamp > 0))

        fetch = chat.FetchRoomConversation()
        fetch.sessionId = ann.session_id
        fetch.roomId = room_id
        fetch.batchSize = 10
        fetch.options.append(chat.Subscribe)
        fetch.mimeTypes.append("text/plain")
        history = await ann.call(fetch, chat.FetchRoomConversationResponse)
        say("HISTORY %s %d %s" % (history.status, len(history.chatMessages),
                                  ",".join(m.message for m in history.chatMessages)))

        info = chat.GetRoomParticipantInfo()
        info.sessionId = ann.session_id
        info.roomId = room_id
        counts = await ann.call(info, chat.GetRoomParticipantInfoResponse)
        say("COUNTS %s %s" % (counts.status, ",".join("%d=%d" % (c.Role, c.Count)
                                                       for c in counts.ParticipantCounts)))

        leave = chat.LeaveRoom()
        leave.roomId = room_id
        leave.sessionId = bob.session_id
        leave.timestamp = 0
        say("LEAVE " + (await bob.call(leave, chat.LeaveRoomResponse)).status)
        event = await ann.event(chat.RoomEvent)
        say("A_SAW_LEFT %d %s" % (event.EventType, event.Members[0].SessionId == bob.session_id))

        destroy = chat.DestroyRoom()
        destroy.roomId = room_id
        say("DESTROY " + (await ann.call(destroy, chat.DestroyRoomResponse)).status)
        event = await ann.event(chat.RoomEvent)
        say("A_SAW_ENDED %d %s" % (event.EventType, event.RoomId == room_id))


async def rejoin_flow():
    async with websockets.connect(uri, ssl=context()) as second:
        bob = Channel(second)
        await authenticate(bob)
        first = await websockets.connect(uri, ssl=context())
        ann = Channel(first)
        await authenticate(ann)
        room_id = (await create(ann, "Lobby", "lobby")).room.RoomId
        await join(ann, "Ann", room_id=room_id)
        joined = await join(bob, "Bob", room_id=room_id)
        say("READY " + ann.session_id)

        event = await bob.event(chat.RoomEvent, timeout=20, kind=chat.MemberLeft)
        say("B_SAW_LEFT %d %s" % (event.EventType, event.Members[0].SessionId == ann.session_id))
        # Pushes queued before the drop may still arrive: read them until the connection closes.
        async def until_closed():
            while True:
                await first.recv()

        try:
            await asyncio.wait_for(until_closed(), 5)
        except asyncio.TimeoutError:
            say("A_NOT_DROPPED")
        except websockets.exceptions.ConnectionClosed as closed:
            handshake = closed.rcvd is not None if hasattr(closed, "rcvd") else closed.code != 1006
            say("A_DROPPED handshake=%s" % handshake)
        updated = await update(bob, room_id, "Robert", joined.self.LastUpdate)
        say("B_UPDATE " + updated.status)

        async with websockets.connect(uri, ssl=context()) as again:
            ann_again = Channel(again)
            reauthenticated = await authenticate(ann_again, ann.session_id)
            say("REAUTH %s same=%s" % (reauthenticated.status, reauthenticated.sessionId == ann.session_id))
            rejoined = await join(ann_again, "Ann", room_id=room_id)
            names = sorted(member.ScreenName for member in rejoined.members)
            say("REJOIN %s members=%s" % (rejoined.status, ",".join(names)))
            event = await bob.event(chat.RoomEvent, kind=chat.MemberJoined)
            say("B_SAW_REJOIN %d %s" % (event.EventType, event.Members[0].SessionId == ann.session_id))


if __name__ == "__main__":
    try:
        asyncio.run(room_flow() if mode == "room" else rejoin_flow())
    except Exception as error:
        say("FAILED %s %s" % (type(error).__name__, error))
        sys.exit(1)
