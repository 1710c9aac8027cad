"""An independent client of the test backend: python3-websockets over TLS, python3-protobuf messages
generated with protoc from the SDK's .proto files.

usage: backend_client.py <mode> <wss URI> <CA bundle> <folder of the .proto files> <scratch folder>
                         [application id] [secret]

Prints one line per result on standard output.
Mode flow: tokens from the application's credentials, a session from the authentication token, an
  upload set up with its offer, answered by python3-aiortc, a second session subscribing to it, a
  forged and a wrong-capability token refused, then the upload destroyed and the end pushed to the
  subscriber.
Mode ping: one cluster.PingService on a fresh connection, then every frame for 1.5 seconds:
  "RESPONSE <type> <status or reason> <milliseconds since the request>", "CLOSED" when it ends.
"""
import asyncio, base64, glob, importlib, json, os, ssl, subprocess, sys, time

import websockets

mode, uri, ca_bundle, proto_dir, scratch = sys.argv[1:6]
application_id = sys.argv[6] if len(sys.argv) > 6 else ""
secret = sys.argv[7] if len(sys.argv) > 7 else ""

protos = sorted(glob.glob(os.path.join(proto_dir, "*.proto")))
subprocess.run(["protoc", "--python_out=" + scratch, "-I", proto_dir] + protos, check=True)
sys.path.insert(0, scratch)
mq = importlib.import_module("mq_pb2")
kovra = importlib.import_module("kovra_pb2")
cluster = importlib.import_module("cluster_pb2")



async def answer(offer):
    """The answer of an independent WebRTC stack (python3-aiortc) to the backend's offer."""
    from aiortc import RTCPeerConnection, RTCSessionDescription
    peer = RTCPeerConnection()
    try:
        await peer.setRemoteDescription(RTCSessionDescription(sdp=offer, type="offer"))
        await peer.setLocalDescription(await peer.createAnswer())
        return peer.localDescription.sdp
    finally:
        await peer.close()


async def apply(channel, stream_id, sdp):
    describe = kovra.SetRemoteDescription()
    describe.streamId = stream_id
    describe.sessionDescription.type = kovra.answer
    describe.sessionDescription.sdp = sdp
    applied = await channel.call(describe, kovra.SetRemoteDescriptionResponse)
    return "%s same=%s" % (applied.status, applied.sessionDescription.sdp == sdp)


def say(text):
    print(text, flush=True)


class Channel:
    def __init__(self, websocket):
        self.websocket = websocket
        self.next_id = 0
        self.events = []

    async def call(self, message, answer_class):
        request = mq.Request()
        request.requestId = str(self.next_id)
        self.next_id += 1
        request.type = message.DESCRIPTOR.full_name
        request.payload = message.SerializeToString()
        await self.websocket.send(request.SerializeToString())
        while True:
            response = mq.Response()
            response.ParseFromString(await self.websocket.recv())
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

    async def event(self, timeout=5):
        if not self.events:
            response = mq.Response()
            response.ParseFromString(await asyncio.wait_for(self.websocket.recv(), timeout))
            self.events.append(response)
        return self.events.pop(0)


def context():
    tls = ssl.create_default_context(cafile=ca_bundle)
    tls.minimum_version = ssl.TLSVersion.TLSv1_2
    return tls


async def authenticate(channel, token="", app=False):
    message = kovra.Authenticate()
    message.clientVersion = "2026-01-01T00:00:00Z"
    message.deviceId = "device"
    message.platform = "ios"
    message.platformVersion = "1"
    message.apiVersion = 5
    if app:
        message.applicationId = application_id
        message.authenticationToken = secret
    else:
        message.authenticationToken = token
    return await channel.call(message, kovra.AuthenticateResponse)


async def stream_token(channel, session_id, origin=None):
    message = kovra.IssueStreamToken()
    message.applicationId = application_id
    message.secret = secret
    message.sessionId = session_id
    if origin:
        message.originStreamId = origin
    message.capabilities.append("streaming")
    response = await channel.call(message, kovra.IssueStreamTokenResponse)
    return response.streamToken


async def setup(channel, token, session_id, direction, origin=None, options=()):
    message = kovra.SetupStream()
    message.streamToken = token
    create = message.createStream
    create.sessionId = session_id
    if origin:
        create.originStreamId = origin
    create.options.extend(options)
    create.createOfferDescription.streamId = ""
    create.createOfferDescription.options.append(direction)
    create.createOfferDescription.apiVersion = 5
    create.connectionType = kovra.Wired
    return await channel.call(message, kovra.SetupStreamResponse)


def forge(token):
    """The same token with its claims widened and the digest kept."""
    outer = json.loads(base64.b64decode(token[len("DIGEST:"):]))
    claims = json.loads(outer["token"])
    claims["expires"] += 1000
    outer["token"] = json.dumps(claims)
    return "DIGEST:" + base64.b64encode(json.dumps(outer).encode()).decode()


async def flow():
    async with websockets.connect(uri, ssl=context()) as first, websockets.connect(uri, ssl=context()) as second:
        publisher, subscriber = Channel(first), Channel(second)
        issue = kovra.IssueAuthenticationToken()
        issue.applicationId = application_id
        issue.secret = secret
        issue.capabilities.append("streaming")
        token = (await publisher.call(issue, kovra.IssueAuthenticationTokenResponse)).authenticationToken
        say("AUTH_TOKEN_PREFIX " + token[:7])
        say("FORGED_AUTH " + (await authenticate(publisher, forge(token))).status)
        session = await authenticate(publisher, token)
        say("AUTHENTICATE %s %s" % (session.status, session.sessionId))

        upload_token = await stream_token(publisher, session.sessionId)
        say("WRONG_SESSION_AUTH " + (await authenticate(subscriber, upload_token)).status)
        created = await setup(publisher, upload_token, session.sessionId, "upload", options=["detached", "x"])
        stream = created.createStreamResponse
        offer = stream.createOfferDescriptionResponse.sessionDescription
        say("SETUP %s %s options=%s ice=%d" % (created.status, stream.streamId, ",".join(stream.options),
                                                len(stream.rtcConfiguration.iceServers)))
        say("OFFER type=%d first=%s fingerprint=%s" % (offer.type, offer.sdp.split("\r\n")[0],
                                                       "a=fingerprint:sha-256 " in offer.sdp))
        say("ANSWER " + await apply(publisher, stream.streamId, await answer(offer.sdp)))

        viewer = await authenticate(subscriber, app=True)
        say("APP_AUTHENTICATE %s %s" % (viewer.status, viewer.sessionId != session.sessionId))
        download_token = await stream_token(subscriber, viewer.sessionId, stream.streamId)
        wrong = await setup(subscriber, download_token, viewer.sessionId, "upload")
        say("WRONG_CAPABILITY " + wrong.status)
        watched = await setup(subscriber, download_token, viewer.sessionId, "download")
        watch = watched.createStreamResponse
        watch_offer = watch.createOfferDescriptionResponse.sessionDescription.sdp
        say("DOWNLOAD %s %s sendonly=%s" % (watched.status, watch.streamId, "a=sendonly" in watch_offer))
        watch_answer = await answer(watch_offer)
        say("DOWNLOAD_ANSWER %s recvonly=%s" % (await apply(subscriber, watch.streamId, watch_answer),
                                                "a=recvonly" in watch_answer))

        destroy = kovra.DestroyStream()
        destroy.streamId = stream.streamId
        destroy.reason = "kovra-stop"
        say("DESTROY " + (await publisher.call(destroy, kovra.DestroyStreamResponse)).status)
        pushed = await subscriber.event()
        ended = kovra.StreamEnded()
        ended.ParseFromString(pushed.payload)
        say("PUSHED %s %s %s same=%s" % (pushed.type, ended.streamId == watch.streamId, ended.reason,
                                         pushed.requestId == ""))


async def ping():
    async with websockets.connect(uri, ssl=context()) as websocket:
        request = mq.Request()
        request.requestId = "7"
        request.type = "cluster.PingService"
        message = cluster.PingService()
        message.service = "kovra"
        request.payload = message.SerializeToString()
        started = time.monotonic()
        await websocket.send(request.SerializeToString())
        deadline = started + 1.5
        try:
            while time.monotonic() < deadline:
                frame = await asyncio.wait_for(websocket.recv(), deadline - time.monotonic())
                response = mq.Response()
                response.ParseFromString(frame)
                word = ""
                if response.type == "mq.Error":
                    error = mq.Error()
                    error.ParseFromString(response.payload)
                    word = error.reason
                elif response.type == "cluster.PingServiceResponse":
                    answer = cluster.PingServiceResponse()
                    answer.ParseFromString(response.payload)
                    word = answer.status
                say("RESPONSE %s %s %d" % (response.type, word, (time.monotonic() - started) * 1000))
        except asyncio.TimeoutError:
            pass
        except websockets.exceptions.ConnectionClosed:
            say("CLOSED")


if __name__ == "__main__":
    try:
        asyncio.run(flow() if mode == "flow" else ping())
    except Exception as error:
        say("FAILED %s %s" % (type(error).__name__, error))
        sys.exit(1)
