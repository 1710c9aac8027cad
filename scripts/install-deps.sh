#!/usr/bin/env bash
# Installs every Debian package the build, tests and benchmarks need. Idempotent:
# packages already present are left alone, so a second run costs one dpkg query.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config git clang-format python3 lld
  # libraries of the SDK
  libboost1.81-dev libboost-log1.81-dev libboost-program-options1.81-dev
  libboost-thread1.81-dev libboost-filesystem1.81-dev libboost-regex1.81-dev
  libboost-date-time1.81-dev libboost-system1.81-dev libboost-atomic1.81-dev
  libboost-chrono1.81-dev
  libpoco-dev libssl-dev libwebsocketpp-dev rapidjson-dev
  libprotobuf-dev protobuf-compiler
  libyuv-dev libopus-dev libvpx-dev libopenh264-dev libavcodec-dev libavutil-dev libavformat-dev
  libswresample-dev
  # OpenGL ES 3 over EGL for the video renderer; Mesa renders in software without a display
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
  # tests and benchmarks
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  # independent peers used by tests
  openssl ffmpeg tshark nginx-light coturn iproute2 procps psmisc perl gzip
  # HTTPS peer of the test backend's discovery tests
  curl
  # reads and writes the backend messages from the same .proto files
  python3-protobuf
  # WebSocket peer of the backend client tests
  python3-websockets
  # SRTP peer of the protection tests and benchmarks
  libsrtp2-dev
  # reference readers of the benchmarks: GStreamer's SDP, RTP and RTCP readers, libnice's STUN agent
  libgstreamer-plugins-base1.0-dev libnice-dev
  # profiles of the benchmarks
  linux-perf
  # ICE peer of the connectivity-check tests (run with /usr/bin/python3)
  python3-aioice
  # RTCP peers of the interop tests: aiortc's packet classes, GStreamer's rtpbin (run with /usr/bin/python3)
  python3-aiortc gstreamer1.0-tools gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  # frames compared with their source in the forwarding test (also a dependency of python3-av)
  python3-numpy
  # WebRTC peer of the offer/answer and connection tests: GStreamer's webrtcbin through python3-gi
  python3-gi gir1.2-gstreamer-1.0 gir1.2-gst-plugins-base-1.0 gir1.2-gst-plugins-bad-1.0
  gstreamer1.0-plugins-bad gstreamer1.0-nice
  # fuzzing (make fuzz): clang with libFuzzer
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# tshark asks whether non-root users may capture; answer no without a prompt.
echo "wireshark-common wireshark-common/install-setuid boolean false" | $sudo debconf-set-selections
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
# nginx and coturn are started by tests on their own ports; keep the packaged services off.
for svc in nginx coturn; do
  if command -v systemctl >/dev/null 2>&1; then $sudo systemctl disable --now "$svc" >/dev/null 2>&1 || true; fi
  $sudo service "$svc" stop >/dev/null 2>&1 || true
done
