#!/bin/bash
# Measures the window backend under Xvfb: time from start to the first
# picture, CPU and wakeups while idle at the menu, peak resident memory with
# the software framebuffer and with the accelerated one, and key-to-picture
# latency. Not a test: the figures depend on the machine.
#
#   tests/platform/sdl/measure.sh BUILD_DIR [IDLE_SECONDS]
set -eu
bin=$(cd "${1:?usage: measure.sh BUILD_DIR [IDLE_SECONDS]}/bin" && pwd)
idle=${2:-30}
work=$(mktemp -d)
cp "$bin/QUORFONT.BMP" "$bin/QUORFONT.BMX" "$work/"
cd "$work"

exec 3> "$work/displayfd"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null &
xvfb=$!
exec 3>&-
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -s "$work/displayfd" ] && break; sleep 0.05; done
export DISPLAY=:$(head -1 "$work/displayfd")
hz=$(getconf CLK_TCK)

now() { date +%s.%N; }
cputicks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
switches() { cat /proc/"$1"/task/*/status | awk '/^voluntary_ctxt_switches|^nonvoluntary_ctxt_switches/ {s += $2} END {print s}'; }
firstpresent() { awk '$3 == "present" {print $2; exit}' "$1"; }
waitpresent() { for _ in $(seq 200); do [ -n "$(firstpresent "$1")" ] && return; sleep 0.01; done; }

run() { # label, then environment assignments
    local label=$1; shift
    local t0 pid
    t0=$(now)
    env "$@" QUORVEL_TRACE=1 "$bin/quorvel" 2> "$work/trace" &
    pid=$!
    waitpresent "$work/trace"
    local first
    first=$(firstpresent "$work/trace")
    sleep 1
    local threads hwm
    threads=$(awk '/^Threads/ {print $2}' "/proc/$pid/status")
    hwm=$(awk '/^VmHWM/ {print $2}' "/proc/$pid/status")
    printf '%-34s start to first picture %6.1f ms, %2d threads, VmHWM %6.1f MB\n' "$label" \
        "$(echo "($first - $t0) * 1000" | bc -l)" "$threads" "$(echo "$hwm / 1024" | bc -l)"
    if [ "$label" = default ]; then
        local c0 s0 c1 s1
        c0=$(cputicks $pid); s0=$(switches $pid)
        sleep "$idle"
        c1=$(cputicks $pid); s1=$(switches $pid)
        printf '%-34s idle %ds: CPU %.3f%% of a core, %.1f wakeups/s\n' "" "$idle" \
            "$(echo "($c1 - $c0) * 100 / $hz / $idle" | bc -l)" "$(echo "($s1 - $s0) / $idle" | bc -l)"
        # 'x' is no menu choice: the menu waits again and presents again.
        local w lat=() sent received shown
        w=$(xdotool search --onlyvisible --name '^ZINDRAKO$' | head -1)
        xdotool windowfocus "$w"
        for _ in $(seq 20); do
            local before
            before=$(grep -c present "$work/trace")
            sent=$(now)
            xdotool key x
            for _ in $(seq 500); do [ "$(grep -c present "$work/trace")" -gt "$before" ] && break; sleep 0.002; done
            received=$(awk '$3 == "key" {t = $2} END {print t}' "$work/trace")
            shown=$(awk '$3 == "present" {t = $2} END {print t}' "$work/trace")
            lat+=("$(echo "($shown - $received) * 1000" | bc -l) $(echo "($shown - $sent) * 1000" | bc -l)")
        done
        median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
        printf '%-34s key event to picture: median %.2f ms; xdotool start to picture: median %.1f ms\n' "" \
            "$(printf '%s\n' "${lat[@]}" | cut -d' ' -f1 | median)" \
            "$(printf '%s\n' "${lat[@]}" | cut -d' ' -f2 | median)"
    fi
    kill $pid; wait $pid 2>/dev/null || true
}

run default
run "SDL_FRAMEBUFFER_ACCELERATION=1" SDL_FRAMEBUFFER_ACCELERATION=1
run "SDL_RENDER_DRIVER=opengl" SDL_RENDER_DRIVER=opengl
