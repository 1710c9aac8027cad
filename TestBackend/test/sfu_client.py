"""Media through the test backend's forwarding legs, between two independent WebRTC stacks: a
python3-aiortc publisher sends numbered synthetic VP8 frames up, two more aiortc peers subscribe to
the stream and decode what comes down; each decoded frame is read for its number and compared with
the source frame of that number.

usage: sfu_client.py media <wss URI> <CA bundle> <folder of the .proto files> <scratch folder>
                     <application id> <secret>

Prints one line per result on standard output, "FRAMES <subscriber> decoded=<n> matched=<n>
worst_psnr=<dB>" among them, and "KEYFRAME_REQUESTS_AT_PUBLISHER <n>": each subscriber asks for a
key frame, which the backend must carry to the publisher.
"""
import asyncio, fractions, math, sys

import numpy

import backend_client as client
from backend_client import kovra, say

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


async def subscribe(number, channel, origin):
    """A second aiortc's download of the origin, on a session of its own."""
    from aiortc import RTCPeerConnection, RTCSessionDescription
    viewer = await client.authenticate(channel, app=True)
    download_token = await client.stream_token(channel, viewer.sessionId, origin)
    watched = await client.setup(channel, download_token, viewer.sessionId, "download")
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


if __name__ == "__main__":
    try:
        asyncio.run(media())
    except Exception as error:
        say("FAILED %s %s" % (type(error).__name__, error))
        sys.exit(1)
