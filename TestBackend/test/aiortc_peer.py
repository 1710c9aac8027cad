"""python3-aiortc as the other end of an SDK session, through the test backend's forwarding legs.

usage: aiortc_peer.py <mode> <wss URI> <CA bundle> <folder of the .proto files> <scratch folder>
                      <application id> <secret> <arguments of the mode>

Mode subscribe <origin stream id> <frames> <Y4M file>: downloads the origin on a session of its own,
  asks for a key frame until one decodes, and writes up to <frames> decoded frames (20 s at most) to
  the file, in I420, each FRAME line with the frame's RTP time stamp (90 kHz, counted from the first
  frame decoded) as "Xpts=<n>"; frames of another size than the first are left out. Prints
  "FRAMES decoded=<n> written=<n> size=<width>x<height> codec=<codecs received>", "ARRIVED <n>": the
  frames of which packets arrived from the first frame written to the last, and
  "PACKETS received=<n> lost=<n>".
Mode publish <VP8 or H264>: uploads numbered frames (those of sfu_client.py) in that codec alone,
  prints "STREAM <id>" once connected, sends until its standard input closes, then prints
  "SENT <frames> KEYFRAME_REQUESTS <n> RETRANSMISSIONS <n>" (packets sent again when asked) and
  destroys the stream.
"""
import asyncio, sys

import backend_client as client
from backend_client import kovra, say
from sfu_client import connected, ipv4_only, numbered_track, video_ssrc

mode = client.mode
arguments = sys.argv[8:]


def sections(sdp):
    """The description's lines, split before each m= line: the session part first."""
    parts = [[]]
    for line in sdp.splitlines(True):
        if line.startswith("m="):
            parts.append([])
        parts[-1].append(line)
    return parts


def payload_types(section, codec):
    """The payload types of the section's codec and of the retransmissions that repair it."""
    chosen = {line.split()[0][len("a=rtpmap:"):] for line in section
              if line.startswith("a=rtpmap:") and line.split()[1].split("/")[0].upper() == codec.upper()}
    for line in section:
        if line.startswith("a=fmtp:") and "apt=" in line:
            repaired = line.split("apt=")[1].split(";")[0].strip()
            if repaired in chosen:
                chosen.add(line.split()[0][len("a=fmtp:"):])
    return chosen


def only_codec(sdp, codec):
    """The offer with its video section cut down to one codec, so that the answer takes that one."""
    out = []
    for section in sections(sdp):
        if section and section[0].startswith("m=video"):
            kept = payload_types(section, codec)
            if not kept:
                raise RuntimeError("the offer has no " + codec)
            words = section[0].split()
            section[0] = " ".join(words[:3] + [pt for pt in words[3:] if pt in kept]) + "\r\n"
            section = [line for line in section
                       if not line.startswith(("a=rtpmap:", "a=fmtp:", "a=rtcp-fb:"))
                       or line.split()[0].split(":")[1] in kept]
        out.extend(section)
    return "".join(out)


def answered_codec(sdp):
    """The first codec of the answer's video section."""
    for section in sections(sdp):
        if section and section[0].startswith("m=video"):
            for line in section:
                if line.startswith("a=rtpmap:"):
                    return line.split()[1].split("/")[0]
    return ""


async def destroy(channel, stream_id):
    message = kovra.DestroyStream()
    message.streamId = stream_id
    message.reason = "kovra-stop"
    return (await channel.call(message, kovra.DestroyStreamResponse)).status


def media_codecs(sdp):
    """The codec of each payload type of the video section, without retransmission and redundancy."""
    codecs = {}
    for section in sections(sdp):
        if section and section[0].startswith("m=video"):
            for line in section:
                name = line.split()[1].split("/")[0] if line.startswith("a=rtpmap:") else ""
                if name and name.lower() not in ("rtx", "red", "ulpfec"):
                    codecs[int(line.split()[0][len("a=rtpmap:"):])] = name
    return codecs


async def subscribe(origin, wanted, path):
    from aiortc import RTCPeerConnection, RTCSessionDescription
    from aiortc.rtcrtpreceiver import RTCRtpReceiver

    # The RTP time stamps of the media packets that arrive, to count the frames sent.
    arrived = {}
    handle = RTCRtpReceiver._handle_rtp_packet

    async def recorded(receiver, packet, arrival_time_ms):
        arrived.setdefault(receiver, set()).add((packet.payload_type, packet.timestamp))
        await handle(receiver, packet, arrival_time_ms)

    RTCRtpReceiver._handle_rtp_packet = recorded
    async with client.websockets.connect(client.uri, ssl=client.context()) as socket:
        channel = client.Channel(socket)
        viewer = await client.authenticate(channel, app=True)
        token = await client.stream_token(channel, viewer.sessionId, origin)
        watched = await client.setup(channel, token, viewer.sessionId, "download")
        watch = watched.createStreamResponse
        say("DOWNLOAD %s %s" % (watched.status, watch.streamId))
        offer = watch.createOfferDescriptionResponse.sessionDescription.sdp
        peer = RTCPeerConnection()
        tracks = asyncio.Queue()
        peer.on("track", lambda track: tracks.put_nowait(track) if track.kind == "video" else None)
        try:
            await peer.setRemoteDescription(RTCSessionDescription(sdp=offer, type="offer"))
            await peer.setLocalDescription(await peer.createAnswer())
            answer = peer.localDescription.sdp
            say("DOWNLOAD_ANSWER " + await client.apply(channel, watch.streamId, ipv4_only(answer)))
            track = await asyncio.wait_for(tracks.get(), 10)
            say("DOWNLOAD_STATE " + await connected(peer))
            receiver = next(t.receiver for t in peer.getTransceivers() if t.kind == "video")
            decoded, written, size, stamps = 0, 0, None, []
            loop = asyncio.get_event_loop()
            deadline = loop.time() + 20
            asked = 0.0
            with open(path, "wb") as out:
                while written < wanted and loop.time() < deadline:
                    # It joins a running stream, and aiortc's receiver asks for a key frame only after a
                    # loss: asked for here, again each second until a frame decodes.
                    if decoded == 0 and loop.time() - asked >= 1:
                        asked = loop.time()
                        await receiver._send_rtcp_pli(video_ssrc(offer))
                    try:
                        frame = await asyncio.wait_for(track.recv(), 1)
                    except asyncio.TimeoutError:
                        continue
                    decoded += 1
                    if size is None:
                        size = (frame.width, frame.height)
                        out.write(b"YUV4MPEG2 W%d H%d F15:1 Ip A1:1 C420jpeg\n" % size)
                    if (frame.width, frame.height) != size:
                        continue
                    out.write(b"FRAME Xpts=%d\n" % frame.pts)
                    stamps.append(frame.pts)
                    out.write(frame.to_ndarray(format="yuv420p").tobytes())
                    written += 1
            media = media_codecs(answer)
            received = arrived.get(receiver, set())
            say("FRAMES decoded=%d written=%d size=%s codec=%s" % (
                decoded, written, "%dx%d" % size if size else "none",
                ",".join(sorted({media[payload_type] for payload_type, _ in received if payload_type in media}))))
            # Time stamps as the decoded frames carry them: from the first frame given to the decoder on.
            origin = receiver._RTCRtpReceiver__timestamp_mapper._origin
            if stamps and origin is not None:
                mapped = {(stamp - origin) & 0xFFFFFFFF for payload_type, stamp in received if payload_type in media}
                say("ARRIVED %d" % len([stamp for stamp in mapped if stamps[0] <= stamp <= stamps[-1]]))
            for stats in (await receiver.getStats()).values():
                if stats.type == "inbound-rtp":
                    say("PACKETS received=%d lost=%d" % (stats.packetsReceived, stats.packetsLost))
            say("DESTROY " + await destroy(channel, watch.streamId))
        finally:
            await peer.close()


async def publish(codec):
    from aiortc import RTCPeerConnection, RTCSessionDescription
    from aiortc.rtcrtpsender import RTCRtpSender

    requests = {"count": 0}
    keyframe = RTCRtpSender._send_keyframe

    def counted(sender):
        requests["count"] += 1
        keyframe(sender)

    RTCRtpSender._send_keyframe = counted
    retransmit = RTCRtpSender._retransmit

    async def retransmitted(sender, sequence_number):
        requests["retransmissions"] = requests.get("retransmissions", 0) + 1
        await retransmit(sender, sequence_number)

    RTCRtpSender._retransmit = retransmitted
    async with client.websockets.connect(client.uri, ssl=client.context()) as socket:
        channel = client.Channel(socket)
        owner = await client.authenticate(channel, app=True)
        token = await client.stream_token(channel, owner.sessionId)
        created = await client.setup(channel, token, owner.sessionId, "upload")
        stream = created.createStreamResponse
        say("UPLOAD %s %s" % (created.status, stream.streamId))
        peer = RTCPeerConnection()
        track = numbered_track()
        try:
            offer = only_codec(stream.createOfferDescriptionResponse.sessionDescription.sdp, codec)
            await peer.setRemoteDescription(RTCSessionDescription(sdp=offer, type="offer"))
            peer.addTrack(track)
            await peer.setLocalDescription(await peer.createAnswer())
            answer = peer.localDescription.sdp
            say("UPLOAD_ANSWER %s codec=%s" % (await client.apply(channel, stream.streamId, ipv4_only(answer)),
                                               answered_codec(answer)))
            say("UPLOAD_STATE " + await connected(peer))
            say("STREAM " + stream.streamId)
            await asyncio.get_event_loop().run_in_executor(None, sys.stdin.read)
            say("SENT %d KEYFRAME_REQUESTS %d RETRANSMISSIONS %d" % (track.number, requests["count"],
                                                                    requests.get("retransmissions", 0)))
            say("DESTROY " + await destroy(channel, stream.streamId))
        finally:
            await peer.close()


if __name__ == "__main__":
    try:
        if mode == "subscribe":
            asyncio.run(subscribe(arguments[0], int(arguments[1]), arguments[2]))
        elif mode == "publish":
            asyncio.run(publish(arguments[0]))
        else:
            raise RuntimeError("no mode " + mode)
    except Exception as error:
        say("FAILED %s %s" % (type(error).__name__, error))
        sys.exit(1)
