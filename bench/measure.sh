#!/bin/bash
# Every figure of BENCHMARKS.md from one build: the drawing benchmarks beside
# their floors (wall time, then instruction counts under callgrind), the
# start of both programs, CPU and wakeups while idle, key-to-picture latency
# in the window at 960x720 and in fullscreen, the tick source, and peak
# resident memory. Not a test: the figures depend on the machine, whose load
# is printed with them.
#
#   bench/measure.sh BUILD_DIR [SECTION...]
#
# Sections (all by default, in this order): machine bench callgrind start
# idle latency presentcost ticks scaling memory journal. The window sections run under a
# private Xvfb (1280x1024x24) and need xdotool; callgrind and presentcost
# need valgrind.
# Settings from the environment:
#   IDLE_SECONDS=30   length of each idle measurement
#   TICK_SECONDS=60   length of the tick measurement
#   KEYS=300          keys per latency measurement
#   STARTS=20         starts of the window program (the replay: 10 x STARTS)
#   BENCH_REPETITIONS=5   repetitions of each benchmark (the median is shown)
#   GAME=BUILD_DIR/bin/quorvel   the window program to measure (to compare builds)
#   SCALING=smooth|sharp|nearest the window program's --scaling (default: its own)
#   BEFORE=BUILD_DIR  a build whose journal readers are measured beside this one's
#   JOURNAL_LINES="1000 100000 1000000 5000000"  the journals' sizes
set -eu
build=$(cd "${1:?usage: bench/measure.sh BUILD_DIR [SECTION...]}" && pwd)
bin=$build/bin
here=$(cd "$(dirname "$0")" && pwd)
[ -n "${BEFORE:-}" ] && BEFORE=$(cd "$BEFORE" && pwd)
shift
sections=${*:-machine bench callgrind start idle latency presentcost ticks scaling memory journal}
idle=${IDLE_SECONDS:-30}
ticksecs=${TICK_SECONDS:-60}
keys=${KEYS:-300}
starts=${STARTS:-20}
game_bin=${GAME:-$bin/quorvel}
scaling=${SCALING:-}

work=$(mktemp -d)
cp "$bin/QUORFONT.BMP" "$bin/QUORFONT.BMX" "$work/"
cd "$work"
# The window program's settings stay in the scratch directory.
export XDG_CONFIG_HOME="$work/config"
xvfb=""
game=""
cleanup() {
    [ -n "$game" ] && kill "$game" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

has() { case " $sections " in *" $1 "*) return 0 ;; esac; return 1; }
load() { cut -d' ' -f1-3 /proc/loadavg; }
now() { date +%s.%N; }
heading() { printf '\n== %s (load %s)\n' "$1" "$(load)"; }

# Median, 90th percentile and worst of numbers, one a line.
stats() {
    sort -n | awk '{v[NR] = $1} END {
        if (NR == 0) { print "no samples"; exit }
        printf "median %.3f, p90 %.3f, worst %.3f (n=%d)", v[int((NR + 1) / 2)], v[int(NR * 0.9 + 0.5)], v[NR], NR }'
}

# ---- the machine -------------------------------------------------------------

if has machine; then
    heading machine
    echo "cpu: $(awk -F': ' '/^model name/ {print $2; exit}' /proc/cpuinfo), nproc $(nproc)"
    echo "kernel $(uname -r), SDL $(pkg-config --modversion sdl2), $(c++ --version | head -1)"
    echo "uptime: $(uptime)"
fi

# ---- drawing benchmarks --------------------------------------------------------

if has bench; then
    heading "quorvel_bench, wall time"
    # The median of 5 runs of each, its spread (standard deviation over
    # mean), and the median as a multiple of the palette conversion measured
    # in the same run. Wall time; the saves are real time (they wait for the
    # disk), the rest CPU-bound.
    "$bin/quorvel_bench" --benchmark_repetitions="${BENCH_REPETITIONS:-5}" --benchmark_report_aggregates_only=true \
        --benchmark_format=csv 2>/dev/null > "$work/bench.csv"
    awk -F, '
        { gsub(/"/, "") }
        $1 ~ /_median$/ { name = $1; sub(/_median$/, "", name); sub(/\/real_time$/, "", name); t[name] = $3; u[name] = $6; order[++n] = name }
        $1 ~ /_mean$/ { name = $1; sub(/_mean$/, "", name); sub(/\/real_time$/, "", name); mean[name] = $3 }
        $1 ~ /_stddev$/ { name = $1; sub(/_stddev$/, "", name); sub(/\/real_time$/, "", name); cv[name] = 100 * $3 / mean[name] }
        END {
            floor = t["floor_paletteconversion"]
            printf "%-32s %14s %9s %12s\n", "benchmark", "median", "spread", "x conversion"
            for (i = 1; i <= n; i++) {
                k = order[i]
                printf "%-32s %11.2f %s %8.1f%% %12.2f\n", k, t[k] / 1000, "us", cv[k], t[k] / floor
            }
        }' "$work/bench.csv"
fi

# Instructions of one call of a procedure, from a callgrind profile: the
# inclusive cost of every call to it divided by the number of calls. The
# procedure is named without its namespace and parameters.
percall() { # profile, procedure name
    awk -v want="$2" '
        /^cfn=/ { callee = substr($0, 5); sub(/^\(anonymous namespace\)::/, "", callee); sub(/\(.*/, "", callee); next }
        /^calls=/ { split(substr($0, 7), c, " "); n = c[1]; getline; if (callee == want) { calls += n; ir += $2 } next }
        END { if (calls) printf "%.0f %d\n", ir / calls, calls; else print "? 0" }' "$1"
}

if has callgrind; then
    heading "instructions per call (callgrind)"
    if ! command -v valgrind >/dev/null; then
        echo "valgrind is not installed"
    else
        floor=""
        # benchmark name, procedure, what one call is
        while read -r name proc what; do
            LD_BIND_NOW=1 valgrind --tool=callgrind --compress-strings=no --compress-pos=no \
                --callgrind-out-file="$work/cg.out" "$bin/quorvel_bench" --benchmark_filter="^$name\$" \
                --benchmark_min_time=0.05 >/dev/null 2>&1
            read -r ir calls < <(percall "$work/cg.out" "$proc")
            [ -z "$floor" ] && floor=$ir
            printf '%-30s %9s instructions per %s (%d calls), %6.2f x the conversion\n' "$name" "$ir" \
                "${what//-/ }" "$calls" "$(echo "$ir / $floor" | bc -l)"
        done <<'EOF'
floor_paletteconversion floor_convert 64000-pixel-conversion
floor_memset floor_clear 64000-byte-memset
screen_menu mainmenu screen
screen_instruct instruct screen
screen_gangtable gangtable screen
screen_viewer viewhighscores screen
screen_problem/addition problem problem
screen_problem/subtraction problem problem
screen_problem/multiplication problem problem
screen_problem/division problem problem
screen_problem/linear problem problem
screen_problem/quadratic problem problem
screen_problem/hexadecimal problem problem
text_gprintfPerCharacter gprintf 72-character-line
journal_nextproblem showproblem problem-drawn
journal_answer/real_time journalanswer journal-line
font_load initfont font-pair
hiscore_loadhi loadhi load
hiscore_mergehi/real_time mergehi merged-save
hiscore_replacefile/real_time pf_replacefile bare-replacement
EOF
    fi
fi

# ---- the window programs under Xvfb ----------------------------------------------

startx() {
    [ -n "$xvfb" ] && return
    exec 3> "$work/displayfd"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null &
    xvfb=$!
    exec 3>&-
    for _ in $(seq 200); do [ -s "$work/displayfd" ] && break; sleep 0.05; done
    export DISPLAY=:$(head -1 "$work/displayfd")
}

# Starts the game with tracing into $work/trace and waits for the menu.
# Arguments are environment assignments, then optionally a command (such as
# valgrind) that runs the game.
startgame() {
    rm -f "$work/trace"
    env QUORVEL_TRACE=1 "$@" "$game_bin" ${scaling:+--scaling "$scaling"} 2> "$work/trace" &
    game=$!
    for _ in $(seq 3000); do grep -q ' present' "$work/trace" 2>/dev/null && break; sleep 0.01; done
}

stopgame() {
    kill "$game" 2>/dev/null
    wait "$game" 2>/dev/null || true
    game=""
}

focusgame() {
    local w
    for _ in $(seq 100); do
        w=$(xdotool search --onlyvisible --name '^ZINDRAKO$' 2>/dev/null | head -1) && [ -n "$w" ] && break
        sleep 0.02
    done
    xdotool windowfocus --sync "$w"
}

presents() { grep -c ' present' "$work/trace" || true; }

# Sends keys and waits until the game has presented `n` more pictures.
keysandwait() { # n, xdotool key arguments...
    local n=$1 before
    shift
    before=$(presents)
    xdotool key "$@"
    for _ in $(seq 1000); do [ "$(presents)" -ge $((before + n)) ] && return; sleep 0.01; done
}

# CPU time (ns) and context switches of all threads of a process.
cpuns() { cat /proc/"$1"/task/*/schedstat | awk '{s += $1} END {print s}'; }
switches() { cat /proc/"$1"/task/*/status | awk '/^voluntary_ctxt_switches|^nonvoluntary_ctxt_switches/ {s += $2} END {print s}'; }
hwm() { awk '/^VmHWM/ {printf "%.1f MB", $2 / 1024}' "/proc/$1/status"; }

if has start; then
    heading "start of the process to the menu presented"
    startx
    firsts=() insides=()
    for _ in $(seq "$starts"); do
        t0=$(now)
        startgame
        first=$(awk '$3 == "present" {print $2; exit}' "$work/trace")
        began=$(awk '$3 == "start" {print $2; exit}' "$work/trace")
        firsts+=("$(echo "($first - $t0) * 1000" | bc -l)")
        insides+=("$(echo "($first - $began) * 1000" | bc -l)")
        stopgame
    done
    echo "quorvel (Xvfb, software renderer), ms from the shell's fork: $(printf '%s\n' "${firsts[@]}" | stats)"
    echo "quorvel, ms from pf_init (after the dynamic linker):  $(printf '%s\n' "${insides[@]}" | stats)"
    for v in SDL_FRAMEBUFFER_ACCELERATION=1 SDL_RENDER_DRIVER=opengl; do
        t0=$(now)
        startgame "$v"
        first=$(awk '$3 == "present" {print $2; exit}' "$work/trace")
        sleep 0.5
        printf 'quorvel with %s: first picture %.1f ms, %d threads, VmHWM %s\n' "$v" \
            "$(echo "($first - $t0) * 1000" | bc -l)" "$(awk '/^Threads/ {print $2}' "/proc/$game/status")" "$(hwm "$game")"
        stopgame
    done
    # The replay program reaches the menu, presents it (a screenshot here)
    # and ends on Esc; the shell's own fork and exec of /bin/true is the floor.
    echo "shot:menu Esc" > "$work/menu.script"
    runs=$((starts * 10))
    loop() { local s e; s=$(now); for _ in $(seq "$runs"); do "$@" >/dev/null 2>&1 || true; done; e=$(now); echo "($e - $s) * 1000 / $runs" | bc -l; }
    printf 'quorvel-replay "shot:menu Esc" start to exit: %.2f ms a run (mean of %d)\n' \
        "$(loop "$bin/quorvel-replay" --shots "$work" "$work/menu.script")" "$runs"
    echo "Esc" > "$work/esc.script"
    printf 'quorvel-replay "Esc" start to exit:           %.2f ms a run\n' "$(loop "$bin/quorvel-replay" "$work/esc.script")"
    printf '/bin/true start to exit (the floor):          %.2f ms a run\n' "$(loop /bin/true)"
fi

if has idle; then
    heading "CPU while idle, ${idle} s each"
    startx
    startgame
    focusgame
    measureidle() { # label
        local c0 s0 c1 s1
        c0=$(cpuns "$game"); s0=$(switches "$game")
        sleep "$idle"
        c1=$(cpuns "$game"); s1=$(switches "$game")
        printf '%-28s CPU %.4f%% of a core, %.1f wakeups/s\n' "$1" \
            "$(echo "($c1 - $c0) / 10000000 / $idle" | bc -l)" "$(echo "($s1 - $s0) / $idle" | bc -l)"
    }
    measureidle "at the menu:"
    keysandwait 1 1  # easy game: the first problem waits in the number input
    measureidle "in a game's number input:"
    stopgame
    startgame
    focusgame
    keysandwait 1 8
    measureidle "in the score viewer:"
    stopgame
fi

# Key-to-picture latency: from SDL queueing the key-down (the "queued"
# trace, taken in an event watch as SDL reads the window system's event) to
# the return of the present call, with where the time goes.
latency() { # label
    awk -v label="$1" '
        $3 == "queued" { q = $2; k = ""; c = ""; v = ""; next }
        $3 == "key" && q != "" && k == "" { k = $2; next }
        $3 == "converted" && q != "" { c = $2; next }
        $3 == "copied" && q != "" { v = $2; next }
        $3 == "present" && q != "" && c != "" {
            printf "%f %f %f %f %f %s\n", ($2 - q) * 1000, (k - q) * 1000, (c - k) * 1000, (v - c) * 1000, ($2 - v) * 1000, $4
            q = "" }' "$work/trace" > "$work/lat"
    printf '%s, %s:\n' "$1" "$(awk '{print $6}' "$work/lat" | sort | uniq -c | sort -rn | awk '{print $2; exit}')"
    printf '  key queued to present returned  %s ms\n' "$(cut -d' ' -f1 "$work/lat" | stats)"
    printf '    queued to handled             %s ms\n' "$(cut -d' ' -f2 "$work/lat" | stats)"
    printf '    handled to converted          %s ms\n' "$(cut -d' ' -f3 "$work/lat" | stats)"
    printf '    bars and scaled copy          %s ms\n' "$(cut -d' ' -f4 "$work/lat" | stats)"
    printf '    present call                  %s ms\n' "$(cut -d' ' -f5 "$work/lat" | stats)"
}

if has latency; then
    heading "key to presented picture, $keys keys each"
    startx
    xkeys() { local k=$1 a=(); for _ in $(seq "$keys"); do a+=("$k"); done; echo "${a[@]}"; }
    startgame
    focusgame
    # 'x' is no menu choice: the menu waits again and presents again.
    : > "$work/trace"
    # shellcheck disable=SC2046
    keysandwait "$keys" --delay 15 $(xkeys x)
    latency "menu, key x (no redraw), window"
    # The viewer redraws its whole page for every Down.
    keysandwait 1 8
    : > "$work/trace"
    # shellcheck disable=SC2046
    keysandwait "$keys" --delay 15 $(xkeys Down)
    latency "viewer, key Down (page redrawn), window"
    keysandwait 1 Escape
    keysandwait 1 F11
    sleep 0.3
    : > "$work/trace"
    # shellcheck disable=SC2046
    keysandwait "$keys" --delay 15 $(xkeys x)
    latency "menu, key x (no redraw), fullscreen"
    # From xdotool's start to the picture, one key at a time: the whole way
    # through the X server, as a player's key goes.
    whole=()
    for _ in $(seq 30); do
        t0=$(now)
        keysandwait 1 x
        whole+=("$(echo "($(awk '$3 == "present" {t = $2} END {print t}' "$work/trace") - $t0) * 1000" | bc -l)")
    done
    echo "  xdotool started to present returned, fullscreen: $(printf '%s\n' "${whole[@]}" | stats) ms"
    echo "  peak resident memory after all this: $(hwm "$game")"
    stopgame
fi

# Instructions of one present in the window program, and of the SDL calls
# in it, at 960x720 and in fullscreen: deterministic where the wall times
# above are not. The X server's own work in the present is not counted.
if has presentcost; then
    heading "instructions per present (callgrind, 30 keys each)"
    if ! command -v valgrind >/dev/null; then
        echo "valgrind is not installed"
    else
        startx
        for mode in window fullscreen; do
            startgame LD_BIND_NOW=1 valgrind --tool=callgrind --compress-strings=no --compress-pos=no \
                --callgrind-out-file="$work/present.out"
            focusgame
            [ $mode = fullscreen ] && keysandwait 1 F11 && sleep 1
            # shellcheck disable=SC2046
            keysandwait 30 --delay 50 $(for _ in $(seq 30); do echo x; done)
            xdotool key Escape
            wait "$game" 2>/dev/null || true
            game=""
            size=$(awk '$3 == "present" {s = $4} END {print s}' "$work/trace")
            for p in present sdl_present scale_convert scale_draw SDL_UpdateWindowSurface SDL_RenderCopy SDL_RenderPresent; do
                read -r ir calls < <(percall "$work/present.out" "$p")
                [ "$calls" = 0 ] && continue
                printf '%-11s %-9s %-20s %9s instructions a call (%d calls)\n' "$mode" "$size" "$p" "$ir" "$calls"
            done
        done
    fi
fi

if has ticks; then
    heading "tick source, ${ticksecs} s"
    "$bin/quorvel_ticks" "$ticksecs"
fi

if has scaling; then
    heading "the present's own work: palette conversion and scaler"
    "$bin/quorvel_scaling_bench" --benchmark_repetitions="${BENCH_REPETITIONS:-5}" \
        --benchmark_report_aggregates_only=true 2>/dev/null | grep -E '_median|Benchmark'
fi

if has memory; then
    heading "peak resident memory"
    startx
    startgame
    focusgame
    keysandwait 1 8
    keysandwait 1 Escape
    echo "quorvel at the menu, after the viewer: VmHWM $(hwm "$game")"
    stopgame
    # A whole easy game of empty answers, its score screen, the viewer and
    # the exit.
    {
        echo '"1"'
        for _ in $(seq 16); do echo "wait:20 Enter"; done
        echo 'Space "8" Esc Esc'
    } > "$work/game.script"
    status=0
    /usr/bin/time -f '%M' -o "$work/rss" "$bin/quorvel-replay" "$work/game.script" >/dev/null 2>&1 || status=$?
    echo "quorvel-replay, a whole game and the viewer (status $status): max RSS $(awk 'END {printf "%.1f MB", $1 / 1024}' "$work/rss")"
    /usr/bin/time -f '%M' -o "$work/rss" /bin/true
    echo "/bin/true: max RSS $(awk 'END {printf "%.1f MB", $1 / 1024}' "$work/rss")"
fi

if has journal; then
    heading "the journal read whole: stats, the class report and the drill's start beside wc -l and awk"
    # Journals as a class of 60 writes them (bench/classjournal.awk), and
    # the one of a million lines with one line more whose player's name is
    # 100 MB long.
    sizes=${JOURNAL_LINES:-1000 100000 1000000 5000000}
    for n in $sizes; do
        mkdir -p "$work/j$n"
        cp "$bin/QUORFONT.BMP" "$bin/QUORFONT.BMX" "$work/j$n/"
        awk -v n="$n" -v pupils=60 -f "$here/classjournal.awk" > "$work/j$n/QUORVEL.CSV"
    done
    huge=""
    if [ -d "$work/j1000000" ]; then
        huge=$work/jhuge
        mkdir -p "$huge"
        cp "$work/j1000000/QUORVEL.CSV" "$bin/QUORFONT.BMP" "$bin/QUORFONT.BMX" "$huge/"
        { printf '2021-06-01T10:00:00+01:00,2021-06-01T10:00:00+01:00,1,1,0,0,2 + 2,4,5,20,0,0,0,'
          head -c 100000000 /dev/zero | tr '\0' x
          printf '\r\n'; } >> "$huge/QUORVEL.CSV"
    fi
    measure() { # label, command...
        label=$1
        shift
        /usr/bin/time -f '%e %M' -o "$work/took" "$@" >/dev/null 2>&1 || true
        awk -v l="$label" 'END {printf "  %-40s %6.2f s %7.1f MB\n", l, $1, $2 / 1024}' "$work/took"
    }
    echo 'Esc Esc' > "$work/esc.script"
    for j in $sizes $huge; do
        case $j in /*) ;; *) j=$work/j$j ;; esac
        echo "$(($(wc -l < "$j/QUORVEL.CSV") - 1)) lines ($(du -k "$j/QUORVEL.CSV" | cut -f1) KB)"
        measure "wc -l" wc -l "$j/QUORVEL.CSV"
        measure "awk, answers and right by mode" awk -F, 'NR > 1 {n[$3]++; r[$3] += $12} END {for (m in n) print m, n[m], r[m]}' "$j/QUORVEL.CSV"
        before=${BEFORE:+$BEFORE/bin}
        [ "$j" = "$huge" ] && before=""  # the build before took 19 GB there
        for b in $before "$bin"; do
            [ "$b" = "$bin" ] && who="" || who="before: "
            measure "${who}quorvel-stats --all" "$b/quorvel-stats" --data "$j" --all
            measure "${who}quorvel-stats --all --last" "$b/quorvel-stats" --data "$j" --all --last
            measure "${who}quorvel-stats class" "$b/quorvel-stats" class --data "$j"
            measure "${who}quorvel-stats class --csv" "$b/quorvel-stats" class --csv --data "$j"
            measure "${who}quorvel-stats class --html" "$b/quorvel-stats" class --data "$j" --html "$work/class.html"
            measure "${who}drill, to its first screen and out" env XDG_DATA_HOME="$work/private" "$b/quorvel-replay" --drill --player "Bo A." --data "$j" "$work/esc.script"
        done
    done
fi
