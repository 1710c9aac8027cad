#!/usr/bin/env python3
"""The main job at the cost of its work: the loopback example against the embedded test backend, beside
GStreamer's webrtcbin doing the same job (bench/webrtcbin-pair.py), each pinned to the same cores, with
the same codec, picture size, frame rate and bit-rate, runs taken in turn.

usage: job-bench.py [--build build/release] [--codec vp8,h264] [--runs 3] [--seconds 30] [--cpus 0-3]
                    [--video-kbps N] [--opus-complexity N] [--vp8-threads N] [--fec-share] [--threads] [--example-only]

Every process runs under /usr/bin/time -v and taskset. Per side and codec it prints the medians over the
runs: CPU seconds per media second (the example alone, and with the backend), peak RSS, voluntary and
involuntary context switches per rendered frame, capture-to-render p50/p95, bit-rates, publisher set-up
time; then the example's figures over webrtcbin's. Without --video-kbps webrtcbin is given the video
bit-rate the example's publisher reached in its runs (what the backend received, less the audio's).
With --fec-share, one more example run per codec has the backend capture the RTP it forwards, and tshark
gives the FEC packets' share of the video (webrtcbin sends none). With --threads, the example's voluntary
switches per frame are also given for each of its threads (by name, from /proc, sampled during the run);
--example-only leaves webrtcbin out. Exits 1 when a run failed."""
import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
# What webrtcbin's Opus sends (the example's audio is part of the backend's received bit-rate).
AUDIO_KBPS = 32


def read_time(path):
    """The figures of /usr/bin/time -v."""
    figures = {}
    keys = {
        "User time (seconds)": "user",
        "System time (seconds)": "sys",
        "Maximum resident set size (kbytes)": "rss_kb",
        "Voluntary context switches": "voluntary",
        "Involuntary context switches": "involuntary",
        "Elapsed (wall clock) time (h:mm:ss or m:ss)": "wall",
    }
    with open(path) as file:
        for line in file:
            name, _, value = line.strip().rpartition(": ")
            key = keys.get(name)
            if key == "wall":
                seconds = 0.0
                for part in value.split(":"):
                    seconds = seconds * 60 + float(part)
                figures[key] = seconds
            elif key:
                figures[key] = float(value)
    return figures


def timed(cpus, time_file, command):
    return ["/usr/bin/time", "-v", "-o", time_file, "taskset", "-c", cpus] + command


def run_example(options, codec, folder, capture=None):
    """One run of the loopback example against a backend of its own; its figures, or None. With capture, the
    backend writes the RTP it forwards to that pcap file."""
    backend_time = os.path.join(folder, "backend.time")
    example_time = os.path.join(folder, "example.time")
    figures_file = os.path.join(folder, "figures")
    environment = dict(os.environ, TAVRIN_TEST_BACKEND_FIGURES="1", TAVRIN_TEST_BACKEND_VIDEO_CODEC=codec.upper())
    if capture:
        environment["TAVRIN_TEST_BACKEND_RTP_CAPTURE"] = capture
    backend = subprocess.Popen(
        timed(options.cpus, backend_time, [os.path.join(options.build, "TestBackend", "tavrin-test-backend")]),
        stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, env=environment)
    started = {}
    received_kbps = []
    ready = threading.Event()

    backend_log = open(os.path.join(folder, "backend.log"), "w")

    def read_backend():
        for line in backend.stdout:
            line = line.rstrip("\n")
            if not line.startswith("FIGURES "):
                backend_log.write(line + "\n")
            for key in ("BASE_URI", "CA_BUNDLE", "APPLICATION"):
                if line.startswith(key + " "):
                    started[key] = line[len(key) + 1:]
            if len(started) == 3:
                ready.set()
            if line.startswith("FIGURES "):
                with open(figures_file + ".new", "w") as file:
                    file.write(line + "\n")
                os.replace(figures_file + ".new", figures_file)
                match = re.search(r"received_kbps=([\d.]+)", line)
                if match:
                    received_kbps.append(float(match.group(1)))
        ready.set()

    reader = threading.Thread(target=read_backend, daemon=True)
    reader.start()
    if not ready.wait(30) or len(started) != 3:
        backend.kill()
        print("job-bench: the backend did not start", file=sys.stderr)
        return None
    environment = dict(os.environ, SSL_CERT_FILE=started["CA_BUNDLE"], TAVRIN_SYNTHETIC_MEDIA_SOURCE="1")
    example = subprocess.Popen(
        timed(options.cpus, example_time,
              [os.path.join(options.build, "examples", "loopback"), "--backend", started["BASE_URI"], "--application",
               started["APPLICATION"], "--seconds", str(options.seconds), "--backend-figures", figures_file]),
        stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, env=environment)
    threads = {}
    sampler = None
    if options.threads:
        sampler = threading.Thread(target=sample_threads, args=(example, threads), daemon=True)
        sampler.start()
    output, _ = example.communicate()
    if sampler:
        sampler.join(5)
    backend.stdin.close()
    backend.wait(60)
    reader.join(10)
    backend_log.close()
    with open(os.path.join(folder, "example.log"), "w") as file:
        file.write(output)
    video = re.search(r"video: (\d+) frames received, (\d+) matched .* p50 ([\d.]+) ms, p95 ([\d.]+) ms", output)
    setup = re.search(r"publisher: status 200, .* set up in ([\d.]+) ms", output)
    if example.returncode != 0 or not video:
        print(f"job-bench: the example failed ({example.returncode}); its output is in {folder}", file=sys.stderr)
        return None
    mine, theirs = read_time(example_time), read_time(backend_time)
    # The seconds of media at full rate, the first and last figures of a partial second left out.
    steady = sorted(received_kbps[1:-1])[len(received_kbps[1:-1]) // 10:] or received_kbps
    frames = float(video.group(1))
    return {
        "cpu_per_media_s": (mine["user"] + mine["sys"]) / options.seconds,
        "with_backend_cpu_per_media_s": (mine["user"] + mine["sys"] + theirs["user"] + theirs["sys"]) / options.seconds,
        "peak_rss_mb": mine["rss_kb"] / 1024,
        "voluntary_per_frame": mine["voluntary"] / frames,
        "involuntary_per_frame": mine["involuntary"] / frames,
        "frames": frames,
        "matched": float(video.group(2)),
        "p50_ms": float(video.group(3)),
        "p95_ms": float(video.group(4)),
        "kbps": statistics.mean(steady) if steady else 0.0,
        "setup_ms": float(setup.group(1)) if setup else 0.0,
        "openh264_errors": float(len(re.findall(r"\[OpenH264\].*Error:", output))),
        "threads": {name: count / frames for name, count in thread_totals(threads).items()},
    }


def read_thread(status_path):
    """A thread's name and voluntary context switches from its status file, or None once it has gone."""
    try:
        with open(status_path) as file:
            text = file.read()
    except OSError:
        return None
    name = re.search(r"^Name:\s*(.*)$", text, re.MULTILINE)
    switches = re.search(r"^voluntary_ctxt_switches:\s*(\d+)$", text, re.MULTILINE)
    return (name.group(1), int(switches.group(1))) if name and switches else None


def sample_threads(timer, threads):
    """Until the example ends: the last voluntary switch count of each of its threads (by thread id, with
    its name), read every 100 ms. The example is the child of /usr/bin/time (taskset execs it); a thread
    that ends between two samples loses at most its last 100 ms."""
    program = None
    while timer.poll() is None:
        if program is None:
            try:
                with open(f"/proc/{timer.pid}/task/{timer.pid}/children") as file:
                    children = file.read().split()
                if children and os.path.basename(os.readlink(f"/proc/{children[0]}/exe")) == "loopback":
                    program = children[0]
            except OSError:
                pass
        if program is not None:
            try:
                tasks = os.listdir(f"/proc/{program}/task")
            except OSError:
                tasks = []
            for task in tasks:
                figures = read_thread(f"/proc/{program}/task/{task}/status")
                if figures:
                    threads[task] = figures
        time.sleep(0.1)


def thread_totals(threads):
    """Voluntary switches per thread name, threads of one name added up; the name carries their number."""
    totals, numbers = {}, {}
    for name, count in threads.values():
        totals[name] = totals.get(name, 0) + count
        numbers[name] = numbers.get(name, 0) + 1
    return {f"{name} x{numbers[name]}": count for name, count in totals.items()}


def fec_share(capture):
    """From the backend's capture (tshark): the FEC packets' share of the video stream's bytes and packets.
    FEC shares the video's SSRC under a payload type of its own; the video is the SSRC with the most bytes
    and its media the payload type with the most packets."""
    read = subprocess.run(["tshark", "-r", capture, "--enable-heuristic", "rtp_udp", "-Y", "rtp", "-T", "fields",
                           "-e", "rtp.ssrc", "-e", "rtp.p_type", "-e", "udp.length"],
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if read.returncode != 0:
        print(f"job-bench: tshark cannot read {capture}: {read.stderr.strip()}", file=sys.stderr)
        return None
    streams = {}
    for line in read.stdout.splitlines():
        fields = line.split("\t")
        if len(fields) != 3 or not all(fields):
            continue
        # The UDP length less its 8-byte header: the RTP packet.
        types = streams.setdefault(fields[0], {})
        count, size = types.get(fields[1], (0, 0))
        types[fields[1]] = (count + 1, size + int(fields[2]) - 8)
    if not streams:
        return None
    video = max(streams.values(), key=lambda types: sum(size for _, size in types.values()))
    if len(video) < 2:
        return {"bytes": 0.0, "packets": 0.0}
    media = max(video, key=lambda kind: video[kind][0])
    fec_packets = sum(count for kind, (count, _) in video.items() if kind != media)
    fec_bytes = sum(size for kind, (_, size) in video.items() if kind != media)
    return {"bytes": fec_bytes / sum(size for _, size in video.values()),
            "packets": fec_packets / sum(count for count, _ in video.values())}


def run_webrtcbin(options, codec, video_kbps, folder):
    time_file = os.path.join(folder, "webrtcbin.time")
    command = ["/usr/bin/python3", os.path.join(HERE, "webrtcbin-pair.py"), "--codec", codec, "--seconds",
               str(options.seconds), "--video-kbps", str(int(video_kbps)), "--audio-kbps", str(AUDIO_KBPS)]
    if options.opus_complexity is not None:
        command += ["--opus-complexity", str(options.opus_complexity)]
    if options.vp8_threads is not None:
        command += ["--vp8-threads", str(options.vp8_threads)]
    run = subprocess.run(timed(options.cpus, time_file, command), stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                         text=True)
    with open(os.path.join(folder, "webrtcbin.log"), "w") as file:
        file.write(run.stdout)
    line = next((line for line in run.stdout.splitlines() if line.startswith("webrtcbin: ")), None)
    if run.returncode != 0 or line is None:
        print(f"job-bench: webrtcbin failed ({run.returncode}); its output is in {folder}", file=sys.stderr)
        return None
    values = dict(word.split("=", 1) for word in line.split()[1:])
    figures = read_time(time_file)
    frames = float(values["frames"])
    cpu = (figures["user"] + figures["sys"]) / options.seconds
    return {
        "cpu_per_media_s": cpu,
        "with_backend_cpu_per_media_s": cpu,
        "peak_rss_mb": figures["rss_kb"] / 1024,
        "voluntary_per_frame": figures["voluntary"] / frames,
        "involuntary_per_frame": figures["involuntary"] / frames,
        "frames": frames,
        "p50_ms": float(values["p50_ms"]),
        "p95_ms": float(values["p95_ms"]),
        "kbps": float(values["video_kbps"]) + float(values["audio_kbps"]),
    }


ROWS = [
    ("cpu_per_media_s", "CPU s per media s", "{:.3f}"),
    ("with_backend_cpu_per_media_s", "  with the backend", "{:.3f}"),
    ("peak_rss_mb", "peak RSS, MB", "{:.1f}"),
    ("voluntary_per_frame", "voluntary switches per frame", "{:.1f}"),
    ("involuntary_per_frame", "involuntary switches per frame", "{:.2f}"),
    ("frames", "frames rendered", "{:.0f}"),
    ("p50_ms", "capture to render p50, ms", "{:.2f}"),
    ("p95_ms", "capture to render p95, ms", "{:.2f}"),
    ("kbps", "bit-rate sent, kbit/s", "{:.0f}"),
    ("setup_ms", "publisher set-up, ms", "{:.0f}"),
    ("openh264_errors", "OpenH264 error lines", "{:.0f}"),
]


def median(runs, key):
    values = [run[key] for run in runs if key in run]
    return statistics.median(values) if values else None


def report(codec, example, webrtcbin):
    print(f"== {codec}: medians of {len(example)} runs (example) and {len(webrtcbin)} (webrtcbin)")
    print(f"{'':34}{'example':>12}{'webrtcbin':>12}{'ratio':>8}")
    for key, title, form in ROWS:
        mine, theirs = median(example, key), median(webrtcbin, key)
        cells = [form.format(value) if value is not None else "-" for value in (mine, theirs)]
        ratio = f"{mine / theirs:.2f}x" if mine is not None and theirs else ""
        print(f"{title:34}{cells[0]:>12}{cells[1]:>12}{ratio:>8}")
    names = {name for run in example for name in run.get("threads", {})}
    if names:
        rows = sorted(((statistics.median(run.get("threads", {}).get(name, 0.0) for run in example), name)
                       for name in names), reverse=True)
        print("example's voluntary switches per frame, by thread (medians):")
        for value, name in rows:
            if value >= 0.1:
                print(f"  {name:32}{value:>12.2f}")
        print(f"  {'(all sampled threads)':32}{sum(value for value, _ in rows):>12.2f}")
    print(flush=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build/release")
    parser.add_argument("--codec", default="vp8,h264")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--seconds", type=int, default=30)
    parser.add_argument("--cpus", default="0-3")
    parser.add_argument("--video-kbps", type=float, default=None)
    parser.add_argument("--opus-complexity", type=int, default=None)
    parser.add_argument("--vp8-threads", type=int, default=None,
                        help="webrtcbin's VP8 encoder threads (its default encodes on one thread; the example's "
                             "encoder uses two at this picture size on three or more cores)")
    parser.add_argument("--threads", action="store_true",
                        help="also the example's voluntary switches per frame for each of its threads, by name")
    parser.add_argument("--example-only", action="store_true", help="no webrtcbin runs (no ratios)")
    parser.add_argument("--keep", help="folder for the runs' logs (default: a temporary one)")
    parser.add_argument("--fec-share", action="store_true",
                        help="one more example run per codec, its RTP captured by the backend, left out of the "
                             "medians: the FEC share of the video on the lossless path (needs tshark)")
    options = parser.parse_args()
    root = options.keep or tempfile.mkdtemp(prefix="job-bench.")
    failed = False
    for codec in options.codec.split(","):
        example, webrtcbin = [], []
        for index in range(options.runs):
            folder = os.path.join(root, f"{codec}-{index}")
            os.makedirs(folder, exist_ok=True)
            mine = run_example(options, codec, folder)
            failed |= mine is None
            if mine:
                example.append(mine)
            video_kbps = options.video_kbps
            if video_kbps is None:
                reached = median(example, "kbps")
                video_kbps = max(100.0, reached - AUDIO_KBPS) if reached else 650.0
            if options.example_only:
                continue
            theirs = run_webrtcbin(options, codec, video_kbps, folder)
            failed |= theirs is None
            if theirs:
                webrtcbin.append(theirs)
            time.sleep(1)
        report(codec, example, webrtcbin)
        if options.fec_share:
            folder = os.path.join(root, f"{codec}-fec")
            os.makedirs(folder, exist_ok=True)
            capture = os.path.join(folder, "rtp.pcap")
            share = fec_share(capture) if run_example(options, codec, folder, capture) else None
            failed |= share is None
            if share:
                print(f"FEC share of the video, lossless (one captured run): {100 * share['bytes']:.1f} % of the "
                      f"bytes, {100 * share['packets']:.1f} % of the packets", flush=True)
                print(flush=True)
    print(f"logs in {root}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
