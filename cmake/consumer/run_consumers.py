#!/usr/bin/env python3
"""A publisher and a subscriber built against the installed SDK, run against the embedded test backend.

usage: run_consumers.py <backend program> <publisher> <subscriber>

Starts the backend, then the publisher; once it prints its stream id, the subscriber renders that stream
for a few seconds. Passes when both exit 0 and the subscriber received frames."""
import os, re, shutil, subprocess, sys, threading

SUBSCRIBE_SECONDS = 3
GUARD = 90


class Lines(threading.Thread):
    """A process's output lines as they come, each printed with a prefix."""

    def __init__(self, name, stream):
        super().__init__(daemon=True)
        self.name, self.stream, self.lines, self.condition = name, stream, [], threading.Condition()
        self.start()

    def run(self):
        for raw in self.stream:
            line = raw.rstrip("\n")
            print(f"{self.name}: {line}", flush=True)
            with self.condition:
                self.lines.append(line)
                self.condition.notify_all()

    def wait_for(self, pattern, timeout):
        with self.condition:
            self.condition.wait_for(lambda: any(re.search(pattern, l) for l in self.lines), timeout)
            return next((re.search(pattern, l) for l in self.lines if re.search(pattern, l)), None)


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    backend_program, publisher_program, subscriber_program = sys.argv[1:]
    backend = subprocess.Popen([backend_program], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT, text=True)
    backend_lines = Lines("backend", backend.stdout)
    publisher = None
    try:
        if not backend_lines.wait_for(r"^APPLICATION ", 30):
            print("FAIL: the backend did not start")
            return 1
        values = dict(l.split(" ", 1) for l in backend_lines.lines if " " in l)
        environment = dict(os.environ, SSL_CERT_FILE=values["CA_BUNDLE"], TAVRIN_SYNTHETIC_MEDIA_SOURCE="1")
        session = [values["BASE_URI"], values["APPLICATION"]]
        publisher = subprocess.Popen([publisher_program] + session + [str(GUARD)], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, env=environment)
        publisher_lines = Lines("publisher", publisher.stdout)
        published = publisher_lines.wait_for(r"^PUBLISHING (\S+)$", GUARD)
        if not published:
            print("FAIL: the publisher published nothing")
            return 1
        subscriber = subprocess.run([subscriber_program] + session + [published.group(1), str(SUBSCRIBE_SECONDS)],
                                    stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, env=environment,
                                    timeout=GUARD)
        for line in subscriber.stdout.splitlines():
            print(f"subscriber: {line}", flush=True)
        publisher.stdin.close()
        publisher_status = publisher.wait(timeout=GUARD)
        received = re.search(r"^RECEIVED (\d+) frames$", subscriber.stdout, re.M)
        failures = []
        if subscriber.returncode != 0:
            failures.append(f"the subscriber exited with {subscriber.returncode}")
        if not received or int(received.group(1)) == 0:
            failures.append("the subscriber received no frame")
        if publisher_status != 0:
            failures.append(f"the publisher exited with {publisher_status}")
        for failure in failures:
            print("FAIL:", failure)
        return 1 if failures else 0
    finally:
        if publisher is not None and publisher.poll() is None:
            publisher.kill()
            publisher.wait()
        # The backend stops when its input closes.
        backend.stdin.close()
        try:
            backend.wait(timeout=20)
        except subprocess.TimeoutExpired:
            backend.kill()
            backend.wait()
        # A killed backend leaves its private directory; a stopped one removes it.
        application = next((l.split(" ", 1)[1] for l in backend_lines.lines if l.startswith("APPLICATION ")), None)
        if application and os.path.exists(application):
            shutil.rmtree(os.path.dirname(application), ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
