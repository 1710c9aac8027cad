#!/usr/bin/python3
"""The main job's reference: GStreamer's webrtcbin publishing synthetic media to a second webrtcbin in the
same process, which decodes it into synced sinks, as the loopback example does through the SDK.

usage: webrtcbin-pair.py --codec vp8|h264 [--width 480] [--height 360] [--fps 15] [--video-kbps 650]
                         [--audio-kbps 32] [--opus-complexity N] [--vp8-threads N] [--seconds 30]

The sender and the receiver run as two pipelines on the system clock (the receiver's jitter buffer at 0 ms,
as the example plays out at once). Prints one line, "webrtcbin: key=value ...": frames rendered, capture to
decode p50/p95 in ms (a frame is known on both sides by its RTP time stamp; the synced sink then holds
it to its presentation time), and the RTP bit-rates sent, in
kbit/s, over the media seconds. Exits 1 when no frame was rendered."""
import argparse
import sys
import threading
import time

import gi

gi.require_version("Gst", "1.0")
gi.require_version("GstSdp", "1.0")
gi.require_version("GstWebRTC", "1.0")
from gi.repository import GLib, Gst, GstSdp, GstWebRTC  # noqa: E402

CODECS = {
    # (encoder, payloader, encoding name, depayloader, decoder, payload type)
    "vp8": ("vp8enc deadline=1 cpu-used=4 end-usage=cbr target-bitrate={bps} keyframe-max-dist=3000 "
            "error-resilient=default lag-in-frames=0",
            "rtpvp8pay picture-id-mode=15-bit", "VP8", "rtpvp8depay name=depay", "vp8dec", 96),
    "h264": ("openh264enc bitrate={bps} rate-control=bitrate gop-size=3000 usage-type=camera complexity=low ! "
             "video/x-h264,profile=constrained-baseline",
             "rtph264pay config-interval=-1 aggregate-mode=zero-latency", "H264", "rtph264depay name=depay ! h264parse", "openh264dec",
             102),
}


def description(kind, text):
    _, message = GstSdp.SDPMessage.new_from_text(text)
    return GstWebRTC.WebRTCSessionDescription.new(kind, message)


# Emits a signal that answers through a promise and waits; the SDP text of the answer's description field,
# read while the promise still holds it.
def call(element, signal, *arguments, field=None):
    promise = Gst.Promise.new()
    element.emit(signal, *arguments, promise)
    promise.wait()
    reply = promise.get_reply()
    if reply is not None and reply.has_field("error"):
        raise RuntimeError(f"{signal}: {reply.get_value('error')}")
    return reply.get_value(field).sdp.as_text() if field else None


LISTS = Gst.PadProbeType.BUFFER | Gst.PadProbeType.BUFFER_LIST


def buffers(info):
    if info.type & Gst.PadProbeType.BUFFER_LIST:
        packets = info.get_buffer_list()
        return [packets.get(index) for index in range(packets.length())]
    return [info.get_buffer()]


def rtp_timestamp(buffer):
    header = buffer.extract_dup(4, 4)
    return int.from_bytes(header, "big") if len(header) == 4 else None


def now_ns():
    return time.monotonic_ns()


class Pair:
    def __init__(self, options):
        self.options = options
        encoder, payloader, name, self.depayloader, self.decoder, pt = CODECS[options.codec]
        complexity = "" if options.opus_complexity is None else f" complexity={options.opus_complexity}"
        if options.vp8_threads is not None and options.codec == "vp8":
            encoder += f" threads={options.vp8_threads}"
        self.pattern = options.pattern
        self.sync = "true" if options.sync else "false"
        self.send = Gst.parse_launch(
            "webrtcbin name=send bundle-policy=max-bundle "
            f"videotestsrc is-live=true {self.pattern} name=camera ! video/x-raw,format=I420,width={options.width},"
            f"height={options.height},framerate={options.fps}/1 ! {encoder.format(bps=options.video_kbps * 1000)} ! "
            f"{payloader} name=videopay pt={pt} ! application/x-rtp,media=video,encoding-name={name},payload={pt},"
            "clock-rate=90000 ! send. "
            "audiotestsrc is-live=true wave=ticks ! audio/x-raw,rate=48000,channels=2 ! "
            f"opusenc bitrate={options.audio_kbps * 1000} frame-size=20{complexity} ! rtpopuspay name=audiopay pt=111 ! "
            "application/x-rtp,media=audio,encoding-name=OPUS,payload=111,clock-rate=48000 ! send.")
        self.receive = Gst.Pipeline.new("receive")
        self.receiver = Gst.ElementFactory.make("webrtcbin", "receiver")
        self.receiver.set_property("bundle-policy", GstWebRTC.WebRTCBundlePolicy.MAX_BUNDLE)
        self.receiver.set_property("latency", 0)
        self.receive.add(self.receiver)
        self.sender = self.send.get_by_name("send")
        self.captured = {}  # sender pts -> capture time
        self.sent_by_rtp = {}  # RTP time stamp -> capture time
        self.received_pts = {}  # receiver pts -> RTP time stamp
        self.latencies = []
        self.frames = 0
        self.bytes = {"video": 0, "audio": 0}

        self.send.get_by_name("camera").get_static_pad("src").add_probe(Gst.PadProbeType.BUFFER, self.on_capture)
        self.send.get_by_name("videopay").get_static_pad("src").add_probe(LISTS, self.on_sent, "video")
        self.send.get_by_name("audiopay").get_static_pad("src").add_probe(LISTS, self.on_sent, "audio")
        self.sender.connect("on-ice-candidate", lambda _, line, text: self.receiver.emit("add-ice-candidate", line, text))
        self.receiver.connect("on-ice-candidate", lambda _, line, text: self.sender.emit("add-ice-candidate", line, text))
        self.receiver.connect("pad-added", self.on_pad_added)

    # Sender side.
    def on_capture(self, _pad, info):
        self.captured[info.get_buffer().pts] = now_ns()
        return Gst.PadProbeReturn.OK

    def on_sent(self, _pad, info, kind):
        # Payloaders push lists of packets as well as single ones.
        for buffer in buffers(info):
            self.bytes[kind] += buffer.get_size()
            if kind == "video":
                stamp = rtp_timestamp(buffer)
                captured = self.captured.pop(buffer.pts, None)
                if stamp is not None and captured is not None:
                    self.sent_by_rtp[stamp] = captured
        return Gst.PadProbeReturn.OK

    def negotiate(self):
        offer = call(self.sender, "create-offer", None, field="offer")
        call(self.sender, "set-local-description", description(GstWebRTC.WebRTCSDPType.OFFER, offer))
        call(self.receiver, "set-remote-description", description(GstWebRTC.WebRTCSDPType.OFFER, offer))
        answer = call(self.receiver, "create-answer", None, field="answer")
        call(self.receiver, "set-local-description", description(GstWebRTC.WebRTCSDPType.ANSWER, answer))
        call(self.sender, "set-remote-description", description(GstWebRTC.WebRTCSDPType.ANSWER, answer))

    # Receiver side.
    def on_pad_added(self, _element, pad):
        if pad.get_direction() != Gst.PadDirection.SRC:
            return
        caps = pad.get_current_caps() or pad.query_caps(None)
        media = caps.get_structure(0).get_string("media")
        if media == "video":
            chain = f"queue max-size-time=0 ! {self.depayloader} ! {self.decoder} name=decoder ! queue ! " \
                    f"fakesink name=display sync={self.sync} signal-handoffs=true"
        else:
            chain = "queue ! rtpopusdepay ! opusdec ! fakesink sync=true"
        bin_ = Gst.parse_bin_from_description(chain, True)
        self.receive.add(bin_)
        bin_.sync_state_with_parent()
        pad.link(bin_.get_static_pad("sink"))
        if media == "video":
            bin_.get_by_name("depay").get_static_pad("sink").add_probe(LISTS, self.on_received)
            bin_.get_by_name("decoder").get_static_pad("src").add_probe(Gst.PadProbeType.BUFFER, self.on_decoded)
            bin_.get_by_name("display").connect("handoff", self.on_rendered)

    def on_received(self, _pad, info):
        for buffer in buffers(info):
            stamp = rtp_timestamp(buffer)
            if stamp is not None:
                self.received_pts[buffer.pts] = stamp
        return Gst.PadProbeReturn.OK

    # A decoded picture is ready to show: the time a renderer that shows frames as they come (as the example's
    # does) would show it; the synced sink holds it on for its presentation time.
    def on_decoded(self, _pad, info):
        decoded = now_ns()
        stamp = self.received_pts.pop(info.get_buffer().pts, None)
        captured = self.sent_by_rtp.pop(stamp, None) if stamp is not None else None
        if captured is not None:
            self.latencies.append((decoded - captured) / 1e6)
        return Gst.PadProbeReturn.OK

    def on_rendered(self, _sink, _buffer, _pad):
        self.frames += 1

    def run(self):
        loop = GLib.MainLoop()
        thread = threading.Thread(target=loop.run, daemon=True)
        thread.start()
        self.receive.set_state(Gst.State.PLAYING)
        self.send.set_state(Gst.State.PLAYING)
        started = now_ns()
        self.negotiate()
        time.sleep(self.options.seconds)
        seconds = (now_ns() - started) / 1e9
        loop.quit()
        self.send.set_state(Gst.State.NULL)
        self.receive.set_state(Gst.State.NULL)
        return seconds


def percentile(values, percent):
    if not values:
        return 0.0
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, len(ordered) * percent // 100)]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--codec", choices=sorted(CODECS), required=True)
    parser.add_argument("--width", type=int, default=480)
    parser.add_argument("--height", type=int, default=360)
    parser.add_argument("--fps", type=int, default=15)
    parser.add_argument("--video-kbps", type=int, default=650)
    parser.add_argument("--audio-kbps", type=int, default=32)
    parser.add_argument("--opus-complexity", type=int, default=None)
    # vp8enc's default (0) encodes on the calling thread alone.
    parser.add_argument("--vp8-threads", type=int, default=None)
    parser.add_argument("--seconds", type=float, default=30)
    parser.add_argument("--no-sync", dest="sync", action="store_false")
    parser.add_argument("--pattern", default="pattern=smpte horizontal-speed=4")
    options = parser.parse_args()
    Gst.init(None)
    pair = Pair(options)
    seconds = pair.run()
    print(f"webrtcbin: frames={pair.frames} seconds={seconds:.2f} p50_ms={percentile(pair.latencies, 50):.2f} "
          f"p95_ms={percentile(pair.latencies, 95):.2f} dated={len(pair.latencies)} "
          f"video_kbps={pair.bytes['video'] * 8 / 1000 / seconds:.1f} "
          f"audio_kbps={pair.bytes['audio'] * 8 / 1000 / seconds:.1f}", flush=True)
    return 0 if pair.frames > 0 else 1


if __name__ == "__main__":
    sys.exit(main())
