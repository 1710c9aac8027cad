"""Media through the test backend's forwarding legs, between two independent WebRTC stacks: a
python3-aiortc publisher sends numbered synthetic VP8 frames up, two more aiortc peers subscribe to
the stream and decode what comes down; each decoded frame is read for its number and compared with
the source frame of that number.

usage: sfu_client.py <mode> <wss URI> <CA bundle> <folder of the .proto files> <scratch folder>
                     <application id> <secret>

Prints one line per result on standard output, "FRAMES <subscriber> decoded=<n> matched=<n>
worst_psnr=<dB>" among them.
Mode media: two subscribers; "KEYFRAME_REQUESTS_AT_PUBLISHER <n>": each subscriber asks for a key
  frame, which the backend must carry to the publisher.
Mode channel: a presenter creates a channel and publishes into it, a viewer joins it and watches the
  presenter's stream. Tokens come from the test on standard input, one line each: after
  "PRESENTER <session id> <channel id>" the presenter's, after "VIEWER <session id> <stream id>" one
  for another channel and then the viewer's own. After "WATCHED" the test ends the stream; the viewer
  reports the pushed end and the presenter's member as the room's events show it.
"""
import asyncio, fractions, importlib, math, sys

import numpy

import backend_client as client
from backend_client import kovra, say

chat = importlib.import_module("chat_pb2")
roomapi = importlib.import_module("roomapi_pb2")

WIDTH, HEIGHT = 320, 240
BITS = 12
SUBSCRIBERS = 2
CELL = 20  # the frame number as a row of black and white cells, most significant first


def source_frame(number):
    """The luma plane of frame `number`: its number in cells over a pattern that moves with it."""
    ys, xs = numpy.mgrid[0:HEIGHT, 0:WIDTH]
    plane = ((xs * 2 + ys + number * 4) % 256).astype(numpy.uint8)
    plane[(ys // 40 + xs // 40 + number) % 2 == 0] //= 2
    for bit in range(BITS):
        value = 255 if (number >> (BITS - 1 - bit)) & 1 else 0
        plane[0:CELL, bit * CELL:(bit + 1) * CELL] = value
    return plane


def read_number(plane):
    number = 0
    for bit in range(BITS):
        cell = plane[4:CELL - 4, bit * CELL + 4:(bit + 1) * CELL - 4]
        number = (number << 1) | (1 if cell.mean() > 128 else 0)
    return number


def psnr(received, sent):
    # Below the cells, which decide the number and would flatter the figure.
    error = numpy.mean((received[CELL:].astype(numpy.float64) - sent[CELL:].astype(numpy.float64)) ** 2)
    return 99.0 if error == 0 else 10 * math.log10(255.0 ** 2 / error)


def numbered_track():
    import av
    from aiortc import VideoStreamTrack

    class Numbered(VideoStreamTrack):
        def __init__(self):
            super().__init__()
            self.number = 0

        async def recv(self):
            pts, time_base = await self.next_timestamp()
            plane = source_frame(self.number % (1 << BITS))
            self.number += 1
            yuv = numpy.concatenate([plane, numpy.full((HEIGHT // 2, WIDTH), 128, numpy.uint8)])
            frame = av.VideoFrame.from_ndarray(yuv, format="yuv420p")
            frame.pts, frame.time_base = pts, time_base
            return frame

    return Numbered()


async def connected(peer, timeout=15):
    """The connection's state once it has connected or failed, or at the time-out."""
    for _ in range(timeout * 10):
        if peer.connectionState in ("connected", "failed"):
            break
        await asyncio.sleep(0.1)
    return peer.connectionState


def ipv4_only(sdp):
    """The answer without its IPv6 candidates: the legs listen on IPv4."""
    return "".join(line for line in sdp.splitlines(True)
                   if not (line.startswith("a=candidate:") and ":" in line.split()[4]))


async def media():
    from aiortc import RTCPeerConnection, RTCSessionDescription
    from aiortc.rtcrtpsender import RTCRtpSender

    requests = {"count": 0}
    keyframe = RTCRtpSender._send_keyframe

    def counted(sender):
        requests["count"] += 1
        keyframe(sender)

    RTCRtpSender._send_keyframe = counted

    context = client.context()
    async with client.websockets.connect(client.uri, ssl=context) as first:
        publisher = client.Channel(first)
        owner = await client.authenticate(publisher, app=True)
        upload_token = await client.stream_token(publisher, owner.sessionId)
        created = await client.setup(publisher, upload_token, owner.sessionId, "upload")
        stream = created.createStreamResponse
        say("UPLOAD %s %s" % (created.status, stream.streamId))
        sending = RTCPeerConnection()
        await sending.setRemoteDescription(RTCSessionDescription(
            sdp=stream.createOfferDescriptionResponse.sessionDescription.sdp, type="offer"))
        sending.addTrack(numbered_track())
        await sending.setLocalDescription(await sending.createAnswer())
        say("UPLOAD_ANSWER " + await client.apply(publisher, stream.streamId,
                                                   ipv4_only(sending.localDescription.sdp)))
        say("UPLOAD_STATE " + await connected(sending))
        # The subscribers join a running stream, after its first key frame has gone.
        await asyncio.sleep(1.0)

        sockets = [await client.websockets.connect(client.uri, ssl=context) for _ in range(SUBSCRIBERS)]
        try:
            viewers = [await subscribe(number, client.Channel(socket), stream.streamId)
                       for number, socket in enumerate(sockets, 1)]
            await asyncio.gather(*(watch_frames(number, viewer) for number, viewer in enumerate(viewers, 1)))
            say("KEYFRAME_REQUESTS_AT_PUBLISHER %d" % requests["count"])

            destroy = kovra.DestroyStream()
            destroy.streamId = stream.streamId
            destroy.reason = "kovra-stop"
            say("DESTROY " + (await publisher.call(destroy, kovra.DestroyStreamResponse)).status)
            for number, viewer in enumerate(viewers, 1):
                pushed = await viewer["channel"].event()
                ended = kovra.StreamEnded()
                ended.ParseFromString(pushed.payload)
                say("PUSHED %d %s %s" % (number, ended.streamId == viewer["stream"], ended.reason))
                await viewer["peer"].close()
        finally:
            for socket in sockets:
                await socket.close()
        await sending.close()


async def subscribe(number, channel, origin, session_id=None, token=None):
    """A second aiortc's download of the origin, on a session of its own (or the given one, with a
    given token)."""
    from aiortc import RTCPeerConnection, RTCSessionDescription
    if session_id is None:
        session_id = (await client.authenticate(channel, app=True)).sessionId
        token = await client.stream_token(channel, session_id, origin)
    watched = await client.setup(channel, token, session_id, "download")
    watch = watched.createStreamResponse
    say("DOWNLOAD %d %s %s" % (number, watched.status, watch.streamId))
    receiving = RTCPeerConnection()
    tracks = asyncio.Queue()
    receiving.on("track", lambda track: tracks.put_nowait(track) if track.kind == "video" else None)
    await receiving.setRemoteDescription(RTCSessionDescription(
        sdp=watch.createOfferDescriptionResponse.sessionDescription.sdp, type="offer"))
    await receiving.setLocalDescription(await receiving.createAnswer())
    say("DOWNLOAD_ANSWER %d %s" % (number, await client.apply(channel, watch.streamId,
                                                             ipv4_only(receiving.localDescription.sdp))))
    track = await asyncio.wait_for(tracks.get(), 10)
    return {"channel": channel, "stream": watch.streamId, "peer": receiving, "track": track}


async def watch_frames(number, viewer):
    """Decodes what arrives and compares each frame with the source frame of its number."""
    receiving = viewer["peer"]
    say("DOWNLOAD_STATE %d %s" % (number, await connected(receiving)))
    # aiortc's receiver asks for a key frame itself only after a loss; ask once it has joined.
    await asyncio.sleep(0.5)
    for transceiver in receiving.getTransceivers():
        if transceiver.kind == "video":
            await transceiver.receiver._send_rtcp_pli(video_ssrc(receiving.remoteDescription.sdp))
    decoded, matched, worst = 0, 0, 99.0
    deadline = asyncio.get_event_loop().time() + 10
    while matched < 30 and asyncio.get_event_loop().time() < deadline:
        try:
            frame = await asyncio.wait_for(viewer["track"].recv(), 2)
        except asyncio.TimeoutError:
            continue
        plane = frame.to_ndarray(format="gray")
        decoded += 1
        if plane.shape != (HEIGHT, WIDTH):
            continue
        quality = psnr(plane, source_frame(read_number(plane)))
        worst = min(worst, quality)
        matched += 1 if quality >= 25 else 0
    say("FRAMES %d decoded=%d matched=%d worst_psnr=%.1f" % (number, decoded, matched, worst))


def video_ssrc(sdp):
    """The SSRC the offer announces for its video section."""
    video = False
    for line in sdp.splitlines():
        if line.startswith("m="):
            video = line.startswith("m=video")
        elif video and line.startswith("a=ssrc:"):
            return int(line[len("a=ssrc:"):].split()[0])
    return 0


async def token_from_test():
    line = await asyncio.get_event_loop().run_in_executor(None, sys.stdin.readline)
    return line.strip()


async def pushed(channel, type_name, timeout=10):
    """The first push of that type; other pushes stay for later calls."""
    deadline = asyncio.get_event_loop().time() + timeout
    passed = []
    try:
        while True:
            event = await channel.event(max(0.1, deadline - asyncio.get_event_loop().time()))
            if event.type == type_name and event.requestId == "":
                return event
            passed.append(event)
    finally:
        channel.events[:0] = passed


async def setup_tagged(channel, token, session_id, tags):
    message = kovra.SetupStream()
    message.streamToken = token
    create = message.createStream
    create.sessionId = session_id
    create.tags.extend(tags)
    create.createOfferDescription.streamId = ""
    create.createOfferDescription.options.append("upload")
    create.createOfferDescription.apiVersion = 5
    create.connectionType = kovra.Wired
    return await channel.call(message, kovra.SetupStreamResponse)


async def join_channel(channel, session_id, role, room_id=None, alias=None, stream_uri=None):
    message = chat.JoinRoom()
    if room_id:
        message.roomId = room_id
    if alias:
        message.alias = alias
    message.sessionId = session_id
    member = message.member
    member.SessionId = session_id
    member.ScreenName = "presenter" if role == roomapi.Presenter else "viewer"
    member.Role = role
    member.State = roomapi.Active
    member.LastUpdate = 0
    if stream_uri:
        stream = member.Streams.add()
        stream.Type = roomapi.User
        stream.Uri = stream_uri
        stream.AudioState = roomapi.TrackEnabled
        stream.VideoState = roomapi.TrackEnabled
    message.timestamp = 0
    return await channel.call(message, chat.JoinRoomResponse)


async def channel_flow():
    from aiortc import RTCPeerConnection, RTCSessionDescription

    context = client.context()
    async with client.websockets.connect(client.uri, ssl=context) as first, \
            client.websockets.connect(client.uri, ssl=context) as second:
        presenter = client.Channel(first)
        owner = (await client.authenticate(presenter, app=True)).sessionId
        create = chat.CreateRoom()
        create.sessionId = owner
        create.room.Name = "News"
        create.room.Description = "a channel"
        create.room.Type = roomapi.Channel
        create.room.Alias = "news"
        created = await presenter.call(create, chat.CreateRoomResponse)
        channel_id = created.room.RoomId
        say("CREATE %s" % created.status)
        say("PRESENTER %s %s" % (owner, channel_id))
        token = await token_from_test()

        foreign = await setup_tagged(presenter, token, owner, ["channelId:other-channel", "channelAlias:other"])
        say("FOREIGN_UPLOAD " + foreign.status)
        uploaded = await setup_tagged(presenter, token, owner, ["channelId:" + channel_id, "channelAlias:news"])
        stream = uploaded.createStreamResponse
        say("UPLOAD %s" % uploaded.status)
        sending = RTCPeerConnection()
        await sending.setRemoteDescription(RTCSessionDescription(
            sdp=stream.createOfferDescriptionResponse.sessionDescription.sdp, type="offer"))
        sending.addTrack(numbered_track())
        await sending.setLocalDescription(await sending.createAnswer())
        say("UPLOAD_ANSWER " + await client.apply(presenter, stream.streamId,
                                                   ipv4_only(sending.localDescription.sdp)))
        say("UPLOAD_STATE " + await connected(sending))
        uri = "kovra://example.com/%s?streamToken=%s" % (stream.streamId, token)
        say("PRESENTER_JOIN " + (await join_channel(presenter, owner, roomapi.Presenter, room_id=channel_id,
                                                     stream_uri=uri)).status)

        viewer = client.Channel(second)
        watcher = (await client.authenticate(viewer, app=True)).sessionId
        joined = await join_channel(viewer, watcher, roomapi.Audience, alias="news")
        presenters = [m for m in joined.members if m.Role == roomapi.Presenter]
        origin = presenters[0].Streams[0].Uri.split("?")[0].rsplit("/", 1)[-1] if presenters else ""
        say("VIEWER_JOIN %s presenters=%d same=%s" % (joined.status, len(presenters), origin == stream.streamId))
        say("VIEWER %s %s" % (watcher, origin))
        other_token = await token_from_test()
        own_token = await token_from_test()
        refused = await client.setup(viewer, other_token, watcher, "download")
        say("FOREIGN_DOWNLOAD " + refused.status)
        watching = await subscribe(1, viewer, origin, watcher, own_token)
        await watch_frames(1, watching)
        say("WATCHED")

        ended_push = await pushed(viewer, "kovra.StreamEnded")
        ended = kovra.StreamEnded()
        ended.ParseFromString(ended_push.payload)
        say("VIEWER_ENDED %s %s" % (ended.streamId == watching["stream"], ended.reason))
        updated_push = await pushed(viewer, "chat.RoomEvent")
        event = chat.RoomEvent()
        event.ParseFromString(updated_push.payload)
        say("VIEWER_SAW %d %s streams=%d" % (event.EventType, event.Members[0].SessionId == owner,
                                             len(event.Members[0].Streams)))
        await watching["peer"].close()
        await sending.close()


if __name__ == "__main__":
    try:
        asyncio.run(media() if client.mode == "media" else channel_flow())
    except Exception as error:
        say("FAILED %s %s" % (type(error).__name__, error))
        sys.exit(1)
