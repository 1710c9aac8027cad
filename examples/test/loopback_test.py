#!/usr/bin/env python3
"""The loopback example against the embedded test backend, as the main job runs it.

usage: loopback_test.py run <run script> <build folder>
       loopback_test.py lost <backend program> <loopback program>
       loopback_test.py loss|stall|corrupt <backend program> <loopback program>

run:   the main job's script with --seconds 3 and --record. Every step's line appears, in order and
       timestamped, with a progress line per second that carries the backend's figures; the backend prints
       discovery and its legs; no secret or token is printed; the recording reads in ffprobe as the frames
       recorded; the program exits 0 and the backend ends with it (its private directory is gone, its port
       closed).
lost:  the backend is killed while the program runs. The program prints a failed step and exits
       non-zero within its guard.
loss:  the backend drops 90 % of what it sends the subscriber from the start: the program fails on its
       matched frames (or on no frame at all) and exits 1.
corrupt: the backend alters a fifth of the video packets the subscriber is sent, past their payloads' first
       bytes, from the start: the pictures decode wrong, and the program fails on its matched frames or
       their PSNR, never on the stream's rendering alone, and exits 1.
stall: the backend stops sending the subscriber anything 1.5 s into the run: the program fails on the
       video's stall, and on no other figure, and exits 1."""
import os, re, shutil, signal, socket, subprocess, sys, tempfile, threading, time

STAMP = re.compile(r"^\d\d:\d\d:\d\d\.\d{3} ")
# The program's lines of a whole run, in order (each a prefix after the time stamp).
PROGRAM_STEPS = [
    "application ",
    "initialized for https://localhost:",
    "authenticated, session ",
    "online",
    "video devices: ",
    "video device chosen: ",
    "audio devices: ",
    "audio device chosen: ",
    "publish token issued",
    "user media: ",
    "publisher: status 200, stream ",
    "subscribe token issued for stream ",
    "subscriber: status 200, stream of ",
    "renderer: started, video into the display",
    "running for 3 s",
    "progress: 1 s, ",
    "progress: 2 s, ",
    "video: ",
    "recorded ",
    "stopping the subscriber",
    "subscriber ended: ",
    "stopping the publisher",
    "publisher ended: ",
    "stopped",
    "shut down",
    "done",
]
GUARD = 60
failures = []


# A line the WebSocket library writes by itself: "[<date> <time>] [<channel>] <text>".
LIBRARY_LINE = re.compile(r"^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] \[(devel|library|info|warning|error|fatal)\] ")


def check(condition, message):
    if not condition:
        failures.append(message)


class Reader(threading.Thread):
    """Collects a process's output lines; `wait_for` waits for a line matching a pattern."""

    def __init__(self, stream, on_line=None):
        super().__init__(daemon=True)
        self.stream, self.on_line = stream, on_line
        self.lines, self.condition = [], threading.Condition()
        self.start()

    def run(self):
        for raw in self.stream:
            line = raw.rstrip("\n")
            print(line, flush=True)
            if self.on_line:
                self.on_line(line)
            with self.condition:
                self.lines.append(line)
                self.condition.notify_all()

    def wait_for(self, pattern, timeout):
        with self.condition:
            found = self.condition.wait_for(lambda: any(re.search(pattern, l) for l in self.lines), timeout)
        return found

    def text(self):
        with self.condition:
            return "\n".join(self.lines)


def program_lines(lines):
    return [l for l in lines if STAMP.match(l) and " backend: " not in l[:20]]


def check_in_order(lines, steps):
    texts = [STAMP.sub("", l) for l in lines]
    position = 0
    for step in steps:
        found = next((i for i in range(position, len(texts)) if texts[i].startswith(step)), None)
        check(found is not None, f"no line '{step}' (after line {position})")
        if found is not None:
            position = found + 1


def check_capture(capture, wall_started, wall_ended):
    """The backend's capture as tshark reads it: wall-clock times within the run, and every packet of every
    SSRC there (a lossless run: no sequence number missing)."""
    read = subprocess.run(["tshark", "-r", capture, "--enable-heuristic", "rtp_udp", "-Y", "rtp", "-T", "fields",
                           "-e", "frame.time_epoch", "-e", "rtp.ssrc", "-e", "rtp.seq"],
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    check(read.returncode == 0, f"tshark cannot read the capture: {read.stderr}")
    packets = [l.split("\t") for l in read.stdout.splitlines() if l.count("\t") == 2]
    check(len(packets) > 100, f"tshark reads {len(packets)} RTP packets in the capture")
    times = [float(p[0]) for p in packets]
    check(times and wall_started - 1 <= min(times) and max(times) <= wall_ended + 1,
          f"the capture's times {min(times, default=0)}..{max(times, default=0)} lie outside the run "
          f"{wall_started}..{wall_ended}")
    streams = {}
    for _, ssrc, seq in packets:
        numbers = streams.setdefault(ssrc, [])
        # Unwrapped in arrival order, within half the number space of the last.
        value = int(seq)
        if numbers:
            value += round((numbers[-1] - value) / 65536) * 65536
        numbers.append(value)
    for ssrc, numbers in streams.items():
        missing = max(numbers) - min(numbers) + 1 - len(set(numbers))
        print(f"capture: SSRC {ssrc}: {len(numbers)} packets, {missing} sequence numbers missing")
        check(missing == 0, f"the capture misses {missing} packets of SSRC {ssrc}")


def run_case(script, build):
    secrets = []

    def remember(line):
        # Read while the backend lives: its private directory goes with it.
        match = re.search(r"backend: APPLICATION (\S+)$", line)
        if match:
            with open(match.group(1)) as file:
                secrets.extend(value for key, _, value in (l.strip().partition("=") for l in file) if key == "secret")

    started = time.monotonic()
    scratch = tempfile.mkdtemp(prefix="loopback-test-")
    recording = os.path.join(scratch, "rendered.y4m")
    capture = os.path.join(scratch, "forwarded.pcap")
    wall_started = time.time()
    process = subprocess.Popen(["bash", script, build, "--seconds", "3", "--record", recording],
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, start_new_session=True,
                               env=dict(os.environ, TAVRIN_TEST_BACKEND_RTP_CAPTURE=capture))
    reader = Reader(process.stdout, remember)
    try:
        status = process.wait(timeout=GUARD + 30)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()
        status = None
    reader.join(timeout=10)
    lines, text = reader.lines, reader.text()
    check(status == 0, f"the main job exited with {status}")
    check_in_order(program_lines(lines), PROGRAM_STEPS)
    check(not any(l.startswith("FAILED") or " FAILED " in l for l in lines), "a step failed")
    # The subscriber renders the synthetic camera's pictures: nearly every frame matches its source picture.
    video = re.search(r"video: (\d+) frames received, (\d+) matched their source pictures, mean PSNR ([\d.]+) dB", text)
    check(video, "the program printed no video figures")
    if video:
        received, matched, psnr = int(video.group(1)), int(video.group(2)), float(video.group(3))
        check(received > 0, "no video frame was rendered")
        check(matched * 100 >= received * 95, f"only {matched} of {received} frames matched their source pictures")
        check(psnr >= 30, f"the frames' mean PSNR is {psnr} dB")
    # The time from capture to render, dated by the first captured frame: positive, p95 no lower than p50.
    latency = re.search(r"video: .*, capture to render p50 (-?[\d.]+) ms, p95 (-?[\d.]+) ms", text)
    check(latency, "the program printed no capture-to-render times")
    if latency:
        p50, p95 = float(latency.group(1)), float(latency.group(2))
        check(0 < p50 <= p95, f"capture to render p50 {p50} ms, p95 {p95} ms")
    # Each progress line carries the frames so far and, from the backend's figures, both bit-rates and the loss.
    progress = re.findall(r" progress: \d+ s, (\d+) frames \(\+\d+\), last PSNR ([\d.]+) dB, ([\d.]+) kbit/s in, "
                          r"([\d.]+) kbit/s out, loss ([\d.]+) %", text)
    check(len(progress) >= 2, f"{len(progress)} progress lines with the backend's figures")
    if progress:
        frames, psnr, rate_in, rate_out, loss = progress[-1]
        check(int(frames) > 0 and float(psnr) >= 30, f"the last progress line: {progress[-1]}")
        check(float(rate_in) > 0 and float(rate_out) > 0 and float(loss) == 0, f"the backend's figures: {progress[-1]}")
    check(not re.search(r"backend: FIGURES ", text), "the backend's figures were printed beside the progress")
    # The recording holds every frame recorded, as ffprobe reads the file.
    recorded = re.search(r" recorded (\d+) frames to ", text)
    check(recorded and int(recorded.group(1)) > 0, "no frame was recorded")
    if recorded:
        probe = subprocess.run(["ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                                "stream=codec_name,pix_fmt,nb_read_frames", "-of", "default=nw=1", recording],
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        print(probe.stdout.strip())
        check(probe.returncode == 0, f"ffprobe cannot read the recording: {probe.stdout}")
        fields = dict(l.split("=", 1) for l in probe.stdout.splitlines() if "=" in l)
        check(fields.get("codec_name") == "rawvideo" and fields.get("pix_fmt") in ("yuv420p", "yuvj420p") and
              fields.get("nb_read_frames") == recorded.group(1), f"ffprobe reads the recording as {fields}")
    check_capture(capture, wall_started, time.time())
    shutil.rmtree(scratch, ignore_errors=True)
    check(re.search(r"backend: REQUEST GET /kovra/endPoints", text), "the backend served no discovery")
    check(re.search(r"backend: DISCOVERY served \d+ candidates", text), "the backend printed no discovery line")
    check(re.search(r"backend: REQUEST kovra\.Authenticate", text), "the backend saw no authentication")
    for leg in ("UPLOAD", "DOWNLOAD from "):
        match = re.search(r"backend: LEG (\S+) " + leg, text)
        check(match, f"the backend made no {leg.strip()} leg")
        if match:
            name = re.escape(match.group(1))
            check(re.search(rf"backend: LEG {name} ICE (connected|completed) candidates \S+:\d+ \(ours\) <-> \S+:\d+ \(client's\)", text),
                  f"the {leg.strip()} leg printed no ICE candidates")
            check(re.search(rf"backend: LEG {name} DTLS connected", text), f"the {leg.strip()} leg's DTLS never connected")
            check(re.search(rf"backend: LEG {name} RELEASED", text), f"the {leg.strip()} leg was not released")
    # The bit-rates of what the publisher sent and of what the subscriber was sent: both media flowed.
    for side in ("received", "sent"):
        rates = re.search(rf"backend: LEG \S+ RELEASED.*, {side} ([\d.]+) kbit/s video, ([\d.]+) kbit/s audio", text)
        check(rates, f"the backend printed no bit-rates {side}")
        if rates:
            check(float(rates.group(1)) > 0 and float(rates.group(2)) > 0,
                  f"no video or no audio was {side}: {rates.group(0)}")
    check(re.search(r"backend: STOPPED", text), "the backend did not stop")
    check(secrets, "the backend's application file held no secret")
    for secret in secrets:
        check(secret not in text, "the secret was printed")
    check(not re.search(r"DIGEST:\S{8,}", text), "a token was printed")
    # Nothing of the run is left: the backend removed its directory and closed its port.
    directory = re.search(r"backend: APPLICATION (\S+)/application", text)
    check(directory and not os.path.exists(directory.group(1)), "the backend's private directory is left")
    port = re.search(r"backend: BASE_URI https://localhost:(\d+)", text)
    if port:
        with socket.socket() as probe:
            check(probe.connect_ex(("127.0.0.1", int(port.group(1)))) != 0, "the backend's port is still open")
    print(f"run took {time.monotonic() - started:.1f} s")


def lost_case(backend_program, program):
    backend = subprocess.Popen([backend_program], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT, text=True)
    backend_lines = Reader(backend.stdout)
    try:
        check(backend_lines.wait_for(r"^APPLICATION ", 30), "the backend did not start")
        values = dict(l.split(" ", 1) for l in backend_lines.lines if " " in l)
        environment = dict(os.environ, SSL_CERT_FILE=values.get("CA_BUNDLE", ""), TAVRIN_SYNTHETIC_MEDIA_SOURCE="1")
        started = time.monotonic()
        process = subprocess.Popen([program, "--backend", values.get("BASE_URI", ""), "--application",
                                    values.get("APPLICATION", ""), "--seconds", "30"],
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, env=environment)
        lines = Reader(process.stdout)
        # Killed while the streams run.
        lines.wait_for(r" (running for|FAILED)", 30)
        check(lines.wait_for(r" running for ", 0), "the streams never ran")
        backend.kill()
        killed = time.monotonic()
        try:
            status = process.wait(timeout=GUARD + 10)
        except subprocess.TimeoutExpired:
            process.kill()
            status = process.wait()
            check(False, "the program did not end within its guard")
        lines.join(timeout=10)
        check(status not in (0, None), f"the program exited with {status} after losing its backend")
        check(any(re.match(STAMP.pattern + r"FAILED \S", l) for l in lines.lines), "no failed step was printed")
        check(time.monotonic() - killed < GUARD, "the program outlived its guard")
        library = [l for l in lines.lines if LIBRARY_LINE.match(l)]
        check(not library, f"the WebSocket library wrote to the output: {library[:3]}")
        print(f"ended {time.monotonic() - killed:.1f} s after the backend was killed, {killed - started:.1f} s "
              f"into the run")
    finally:
        if backend.poll() is None:
            backend.kill()
        backend.wait()
        # A killed backend leaves its private directory behind.
        application = next((l.split(" ", 1)[1] for l in backend_lines.lines if l.startswith("APPLICATION ")), None)
        if application:
            shutil.rmtree(os.path.dirname(application), ignore_errors=True)


def figure_case(kind, backend_program, program):
    """The program against a backend that drops or alters what the subscriber is sent, from the start or mid-run."""
    backend = subprocess.Popen([backend_program, "--download-loss"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT, text=True)
    backend_lines = Reader(backend.stdout)

    def command(line, answer):
        count = sum(1 for l in backend_lines.lines if l.startswith(answer))
        backend.stdin.write(line + "\n")
        backend.stdin.flush()
        check(backend_lines.wait_for(answer, 10) and
              sum(1 for l in backend_lines.lines if l.startswith(answer)) > count, f"the backend did not take {line}")

    try:
        check(backend_lines.wait_for(r"^APPLICATION ", 30), "the backend did not start")
        values = dict(l.split(" ", 1) for l in backend_lines.lines if " " in l)
        environment = dict(os.environ, SSL_CERT_FILE=values.get("CA_BUNDLE", ""), TAVRIN_SYNTHETIC_MEDIA_SOURCE="1")
        if kind == "loss":
            command("DOWNLOAD_LOSS 0.9 1 7", "DOWNLOAD_LOSS rate=0.9")
        elif kind == "corrupt":
            command("CORRUPT_VIDEO 0.2 7", "CORRUPT_VIDEO rate=0.2")
        process = subprocess.Popen([program, "--backend", values.get("BASE_URI", ""), "--application",
                                    values.get("APPLICATION", ""), "--seconds", "4"],
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, env=environment)
        lines = Reader(process.stdout)
        if kind == "stall":
            # Every packet dropped from 1.5 s into the run on: the picture freezes for the rest of it.
            if lines.wait_for(r" running for ", GUARD):
                time.sleep(1.5)
                command("DOWNLOAD_LOSS 1 1 1", "DOWNLOAD_LOSS rate=1")
        try:
            status = process.wait(timeout=GUARD + 10)
        except subprocess.TimeoutExpired:
            process.kill()
            status = process.wait()
        lines.join(timeout=10)
        text = lines.text()
        check(status == 1, f"the program exited with {status}")
        failed = re.findall(r"^" + STAMP.pattern[1:] + r"FAILED ([^:]+): ", text, re.M)
        check(re.search(r" video: \d+ frames received", text), "the program printed no video figures")
        if kind == "loss":
            check(failed and failed[0] in ("matched frames", "rendering"), f"the figures failed: {failed}")
        elif kind == "corrupt":
            check({"matched frames", "mean PSNR"} & set(failed), f"the figures failed: {failed}")
            command("CORRUPT_VIDEO_COUNTS", "CORRUPT_VIDEO_COUNTS altered=")
            altered = [l for l in backend_lines.lines if l.startswith("CORRUPT_VIDEO_COUNTS altered=")]
            check(altered and int(altered[-1].split("=")[1]) > 0, f"no video packet was altered: {altered}")
        else:
            check("video stall" in failed, f"the figures failed: {failed}")
            check(not {"matched frames", "mean PSNR", "rendering"} & set(failed), f"other figures failed: {failed}")
            check(re.search(r"FAILED video stall: no frame for \d+\.\d ms, more than 1000 ms", text),
                  "the stall's line gives no length")
    finally:
        if backend.poll() is None:
            backend.stdin.close()
            try:
                backend.wait(timeout=20)
            except subprocess.TimeoutExpired:
                backend.kill()
                backend.wait()


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("run", "lost", "loss", "stall", "corrupt"):
        print(__doc__)
        return 2
    if sys.argv[1] in ("loss", "stall", "corrupt"):
        figure_case(sys.argv[1], sys.argv[2], sys.argv[3])
    else:
        (run_case if sys.argv[1] == "run" else lost_case)(sys.argv[2], sys.argv[3])
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
