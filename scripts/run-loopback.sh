#!/usr/bin/env bash
# The SDK's main job: starts the embedded test backend, runs the loopback example against it (trusting
# the backend's CA through SSL_CERT_FILE, with the SDK's synthetic media sources), stops the backend and
# exits with the program's status. Extra arguments go to the program (for example --seconds 5 or
# --record run.y4m). The backend's lines are printed beside the program's, marked "backend:", except its
# "FIGURES" line of every second: it goes to a file the program reads for its progress lines.
set -uo pipefail
build=${1:?build folder}
shift || true
backend_program=$build/TestBackend/tavrin-test-backend
program=$build/examples/loopback
for file in "$backend_program" "$program"; do
  [ -x "$file" ] || { echo "run-loopback: $file is not built" >&2; exit 1; }
done

say() { echo "$(date -u +%T.%3N) backend: $1"; }

figures_dir=$(mktemp -d "${TMPDIR:-/tmp}/tavrin-loopback.XXXXXX") || exit 1
figures=$figures_dir/figures

# The backend stops when its standard input closes, so it ends with this script however the script ends.
coproc BACKEND { TAVRIN_TEST_BACKEND_FIGURES=1 exec "$backend_program" 2>&1; }
backend_pid=$BACKEND_PID
# Held by this shell alone: the reader below closes its copy of the backend's input.
exec {backend_out}<&"${BACKEND[0]}" {backend_in}>&"${BACKEND[1]}"
eval "exec ${BACKEND[0]}<&- ${BACKEND[1]}>&-"
stop_backend() {
  [ -n "${backend_in:-}" ] && exec {backend_in}>&-
  backend_in=
  kill -TERM "$backend_pid" 2>/dev/null
  for _ in $(seq 1 150); do
    kill -0 "$backend_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$backend_pid" 2>/dev/null
  wait "$backend_pid" 2>/dev/null
  [ -n "${reader_pid:-}" ] && wait "$reader_pid" 2>/dev/null
  rm -rf "$figures_dir"
}
trap stop_backend EXIT

base_uri= ca_bundle= application=
while [ -z "$application" ] && IFS= read -r -t 30 line <&"$backend_out"; do
  say "$line"
  case $line in
    "BASE_URI "*) base_uri=${line#BASE_URI } ;;
    "CA_BUNDLE "*) ca_bundle=${line#CA_BUNDLE } ;;
    "APPLICATION "*) application=${line#APPLICATION } ;;
  esac
done
if [ -z "$base_uri" ] || [ -z "$ca_bundle" ] || [ -z "$application" ]; then
  echo "$(date -u +%T.%3N) FAILED starting the backend: it printed no base URI, CA bundle or application file"
  exit 1
fi
{
  exec {backend_in}>&-
  while IFS= read -r line; do
    case $line in
      # Replaced whole, so that the program never reads half a line.
      "FIGURES "*) echo "$line" > "$figures.new" && mv -f "$figures.new" "$figures" ;;
      *) say "$line" ;;
    esac
  done
} <&"$backend_out" &
reader_pid=$!

SSL_CERT_FILE=$ca_bundle TAVRIN_SYNTHETIC_MEDIA_SOURCE=1 "$program" --backend "$base_uri" --application "$application" \
  --backend-figures "$figures" "$@"
status=$?
stop_backend
trap - EXIT
exit "$status"
