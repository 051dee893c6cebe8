#!/usr/bin/env python3
"""Every figure of BENCHMARKS.md from one build: the drawing benchmarks
beside their floors (wall time, then instruction counts under callgrind),
the start of both programs, CPU and wakeups while idle, key-to-picture
latency in the window at 960x720 and in fullscreen, the tick source, and
peak resident memory. Not a test: the figures depend on the machine, whose
load is printed with them.

  bench/measure.py BUILD_DIR [SECTION...]

Sections (all by default, in this order): machine bench callgrind start
idle latency presentcost ticks scaling memory journal. The window sections
run under a private Xvfb (1280x1024x24) and need xdotool; callgrind and
presentcost need valgrind.
Settings from the environment:
  IDLE_SECONDS=30   length of each idle measurement
  TICK_SECONDS=60   length of the tick measurement
  KEYS=300          keys per latency measurement
  STARTS=20         starts of the window program (the replay: 10 x STARTS)
  BENCH_REPETITIONS=5   repetitions of each benchmark (the median is shown)
  GAME=BUILD_DIR/bin/quorvel   the window program to measure (to compare builds)
  SCALING=smooth|sharp|nearest the window program's --scaling (default: its own)
  BEFORE=BUILD_DIR  a build whose journal readers are measured beside this one's
  JOURNAL_LINES="1000 100000 1000000 5000000"  the journals' sizes
"""

import csv
import glob
import io
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from collections import Counter
from pathlib import Path

SECTIONS = "machine bench callgrind start idle latency presentcost ticks scaling memory journal".split()
USAGE = "usage: bench/measure.py BUILD_DIR [SECTION...]"
FONTS = ("QUORFONT.BMP", "QUORFONT.BMX")  # beside every program run
NOTIME = "/usr/bin/time is not installed (apt-get install time)"

# The benchmarks counted under callgrind: the benchmark, the procedure one
# of whose calls is counted, and what one call is.
PERCALL = [
    ("floor_paletteconversion", "floor_convert", "64000 pixel conversion"),
    ("floor_memset", "floor_clear", "64000 byte memset"),
    ("screen_menu", "mainmenu", "screen"),
    ("screen_instruct", "instruct", "screen"),
    ("screen_gangtable", "gangtable", "screen"),
    ("screen_viewer", "viewhighscores", "screen"),
    ("screen_problem/addition", "problem", "problem"),
    ("screen_problem/subtraction", "problem", "problem"),
    ("screen_problem/multiplication", "problem", "problem"),
    ("screen_problem/division", "problem", "problem"),
    ("screen_problem/linear", "problem", "problem"),
    ("screen_problem/quadratic", "problem", "problem"),
    ("screen_problem/hexadecimal", "problem", "problem"),
    ("text_gprintfPerCharacter", "gprintf", "72 character line"),
    ("journal_nextproblem", "showproblem", "problem drawn"),
    ("journal_answer/real_time", "journalanswer", "journal line"),
    ("font_load", "initfont", "font pair"),
    ("hiscore_loadhi", "loadhi", "load"),
    ("hiscore_mergehi/real_time", "mergehi", "merged save"),
    ("hiscore_replacefile/real_time", "pf_replacefile", "bare replacement"),
]
# The procedures of one present whose instructions a call are counted.
PRESENTCALLS = "present sdl_present scale_convert scale_draw SDL_UpdateWindowSurface SDL_RenderCopy SDL_RenderPresent".split()

# ---- reading what was measured -------------------------------------------------


def summary(values):
    """The median, 90th percentile and worst of numbers."""
    v = sorted(values)
    n = len(v)
    if n == 0:
        return "no samples"
    return f"median {v[(n + 1) // 2 - 1]:.3f}, p90 {v[int(n * 0.9 + 0.5) - 1]:.3f}, worst {v[-1]:.3f} (n={n})"


def benchtable(text):
    """The lines of the wall-time table from Google Benchmark's CSV of
    aggregates: each benchmark's median (us), its spread (standard
    deviation over mean) and the median as a multiple of the palette
    conversion's."""
    nan = float("nan")
    median, mean, stddev = {}, {}, {}
    for row in csv.reader(io.StringIO(text)):
        for kind, into in (("_median", median), ("_mean", mean), ("_stddev", stddev)):
            if len(row) > 2 and row[0].endswith(kind):
                into[row[0].removesuffix(kind).removesuffix("/real_time")] = float(row[2])
    floor = median.get("floor_paletteconversion")
    lines = [f"{'benchmark':<32} {'median':>14} {'spread':>9} {'x conversion':>12}"]
    for k, t in median.items():
        spread = 100 * stddev[k] / mean[k] if mean.get(k) and k in stddev else nan
        lines.append(f"{k:<32} {t / 1000:11.2f} us {spread:8.1f}% {t / floor if floor else nan:12.2f}")
    return lines


def percall(profile, want):
    """The instructions of one call of the procedure `want` (named without
    its namespace and parameters) in a callgrind profile, and the number of
    calls: the inclusive cost of every call to it divided by their number.
    (None, 0) when it was never called."""
    calls = ir = 0
    callee = None
    with open(profile, errors="replace") as f:
        for line in f:
            if line.startswith("cfn="):
                callee = line[4:].rstrip("\n").removeprefix("(anonymous namespace)::").split("(")[0]
            elif line.startswith("calls="):
                n = int(line[6:].split()[0])
                cost = next(f, "").split()
                if callee == want:
                    calls += n
                    ir += int(cost[1]) if len(cost) > 1 else 0
    return (round(ir / calls), calls) if calls else (None, 0)


def traced(text):
    """The lines "quorvel-trace TIME WHAT [SIZE]" of the window program's
    trace (trace.cpp) as (time, what, size); the rest of what it wrote is
    left out."""
    out = []
    for line in text.splitlines():
        f = line.split()
        if len(f) >= 3 and f[0] == "quorvel-trace":
            try:
                out.append((float(f[1]), f[2], f[3] if len(f) > 3 else ""))
            except ValueError:
                pass
    return out


def firsttime(trace, what):
    return next((t for t, w, _ in trace if w == what), None)


def lasttime(trace, what):
    return next((t for t, w, _ in reversed(trace) if w == what), None)


def latencies(trace):
    """From each key queued to the present that shows it: (the whole, queued
    to handled, handled to converted, the bars and scaled copy, the present
    call) in ms, and the present's size."""
    out = []
    q = k = c = v = None
    for t, what, size in trace:
        if what == "queued":
            q, k, c, v = t, None, None, None
        elif q is None:
            continue
        elif what == "key" and k is None:
            k = t
        elif what == "converted":
            c = t
        elif what == "copied":
            v = t
        elif what == "present" and c is not None:
            k0, v0 = k if k is not None else q, v if v is not None else c
            out.append(((t - q) * 1000, (k0 - q) * 1000, (c - k0) * 1000, (v0 - c) * 1000, (t - v0) * 1000, size))
            q = None
    return out


# ---- the machine and its processes -----------------------------------------------


def load():
    return " ".join(Path("/proc/loadavg").read_text().split()[:3])


def heading(what):
    print(f"\n== {what} (load {load()})")


def output(args):
    return subprocess.run(args, capture_output=True, text=True).stdout


def procsum(pid, name, fields):
    """The sum over all threads of a process of the numbers of `fields` in
    /proc/PID/task/*/NAME: whole lines' first numbers when fields is None."""
    s = 0
    for path in glob.glob(f"/proc/{pid}/task/*/{name}"):
        try:
            text = Path(path).read_text()
        except OSError:
            continue
        for line in text.splitlines():
            f = line.split()
            if fields is None and f:
                s += int(f[0])
            elif f and f[0].rstrip(":") in fields:
                s += int(f[1])
    return s


def cpuns(pid):
    """CPU time (ns) of all threads of a process."""
    return procsum(pid, "schedstat", None)


def switches(pid):
    """Context switches of all threads of a process."""
    return procsum(pid, "status", ("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches"))


def status(pid, field):
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith(field + ":"):
            return int(line.split()[1])
    return 0


def hwm(pid):
    return f"{status(pid, 'VmHWM') / 1024:.1f} MB"


def quiet(args, **kw):
    """Runs a command, its output thrown away; its status."""
    try:
        return subprocess.run(args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, **kw).returncode
    except OSError:
        return 127


def timed(args, out, **kw):
    """Runs a command under /usr/bin/time, its output thrown away: its
    status, seconds and peak resident memory in KB. (The kernel counts a
    child's peak from the size of the process it was forked from, so this
    script's own, a few times that of time, would be the floor.)"""
    st = quiet(["/usr/bin/time", "-f", "%e %M", "-o", str(out), *args], **kw)
    try:
        took, rss = out.read_text().split("\n")[-2].split()
        return st, float(took), int(rss)
    except (OSError, ValueError, IndexError):
        return st, 0.0, 0


class Measure:
    def __init__(self, build, here, work, env):
        self.bin = build / "bin"
        self.here = here
        self.work = work
        self.idle = float(env.get("IDLE_SECONDS", 30))
        self.ticksecs = env.get("TICK_SECONDS", "60")
        self.keys = int(env.get("KEYS", 300))
        self.starts = int(env.get("STARTS", 20))
        self.reps = env.get("BENCH_REPETITIONS", "5")
        self.gamebin = str(Path(env["GAME"]).resolve()) if env.get("GAME") else str(self.bin / "quorvel")
        self.scaling = env.get("SCALING", "")
        self.before = Path(env["BEFORE"]).resolve() if env.get("BEFORE") else None
        if self.before and not (self.before / "bin/quorvel-stats").is_file():
            sys.exit(f"measure.py: BEFORE={env['BEFORE']} holds no bin/quorvel-stats")
        self.sizes = env.get("JOURNAL_LINES", "1000 100000 1000000 5000000").split()
        self.trace = work / "trace"
        self.xvfb = None
        self.game = None

    def close(self):
        for p in (self.game, self.xvfb):
            if p is not None and p.poll() is None:
                p.kill()
                p.wait()

    def bench(self, *args):
        return [str(self.bin / "quorvel_bench"), *args]

    # ---- the window program under Xvfb ----

    def startx(self):
        if self.xvfb is not None:
            return
        for tool in ("Xvfb", "xdotool"):
            if not shutil.which(tool):
                sys.exit(f"measure.py: the window's sections need {tool} (scripts/deps.sh --test)")
        fd = self.work / "displayfd"
        with open(fd, "w") as f:
            self.xvfb = subprocess.Popen(
                ["Xvfb", "-displayfd", str(f.fileno()), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                pass_fds=(f.fileno(),),
                stderr=subprocess.DEVNULL,
            )
        for _ in range(200):
            if fd.stat().st_size:
                break
            time.sleep(0.05)
        os.environ["DISPLAY"] = ":" + fd.read_text().split("\n")[0]

    def startgame(self, env=None, wrap=()):
        """Starts the game, tracing into the trace file, under the command
        `wrap` (such as valgrind), and waits for the menu."""
        args = [*wrap, self.gamebin] + (["--scaling", self.scaling] if self.scaling else [])
        # Every start is a new player's, in the window: the settings a
        # section changed (F11 keeps the fullscreen) go.
        shutil.rmtree(os.environ["XDG_CONFIG_HOME"], ignore_errors=True)
        self.trace.write_bytes(b"")
        with open(self.trace, "ab") as err:  # appended to, so that cleartrace can empty it
            self.game = subprocess.Popen(args, stderr=err, env={**os.environ, "QUORVEL_TRACE": "1", **(env or {})})
        for _ in range(3000):
            if self.presents():
                break
            time.sleep(0.01)

    def stopgame(self):
        self.game.terminate()
        self.game.wait()
        self.game = None

    def readtrace(self):
        try:
            return traced(self.trace.read_bytes().decode(errors="replace"))
        except OSError:
            return []

    def cleartrace(self):
        os.truncate(self.trace, 0)

    def presents(self):
        try:
            return self.trace.read_bytes().count(b" present")
        except OSError:
            return 0

    def focusgame(self):
        w = ""
        for _ in range(100):
            w = output(["xdotool", "search", "--onlyvisible", "--name", "^ZINDRAKO$"]).split("\n")[0]
            if w:
                break
            time.sleep(0.02)
        subprocess.run(["xdotool", "windowfocus", "--sync", w], stderr=subprocess.DEVNULL)

    def keysandwait(self, n, *keys):
        """Sends keys (xdotool key's arguments) and waits until the game has
        presented n more pictures."""
        before = self.presents()
        subprocess.run(["xdotool", "key", *keys])
        for _ in range(1000):
            if self.presents() >= before + n:
                return
            time.sleep(0.01)

    # ---- the sections ----

    def machine(self):
        heading("machine")
        cpu = next((l.split(": ", 1)[1] for l in Path("/proc/cpuinfo").read_text().splitlines() if l.startswith("model name")), "?")
        print(f"cpu: {cpu}, nproc {len(os.sched_getaffinity(0))}")
        sdl = output(["pkg-config", "--modversion", "sdl2"]).strip()
        cxx = output(["c++", "--version"]).split("\n")[0]
        print(f"kernel {os.uname().release}, SDL {sdl}, {cxx}")
        print(f"uptime: {output(['uptime']).rstrip()}")

    def benchsection(self):
        heading("quorvel_bench, wall time")
        # The median of the runs of each, its spread, and the median as a
        # multiple of the palette conversion measured in the same run. Wall
        # time; the saves are real time (they wait for the disk), the rest
        # CPU-bound.
        r = subprocess.run(
            self.bench(f"--benchmark_repetitions={self.reps}", "--benchmark_report_aggregates_only=true", "--benchmark_format=csv"),
            capture_output=True,
            text=True,
            check=True,
        )
        print("\n".join(benchtable(r.stdout)))

    def callgrind(self):
        heading("instructions per call (callgrind)")
        if not shutil.which("valgrind"):
            print("valgrind is not installed")
            return
        floor = None
        out = self.work / "cg.out"
        for name, proc, what in PERCALL:
            subprocess.run(
                ["valgrind", "--tool=callgrind", "--compress-strings=no", "--compress-pos=no", f"--callgrind-out-file={out}"]
                + self.bench(f"--benchmark_filter=^{name}$", "--benchmark_min_time=0.05"),
                env={**os.environ, "LD_BIND_NOW": "1"},
                capture_output=True,
            )
            ir, calls = percall(out, proc) if out.exists() else (None, 0)
            floor = floor or ir
            times = f"{ir / floor:6.2f}" if ir and floor else "     ?"
            print(f"{name:<30} {ir if ir is not None else '?':>9} instructions per {what} ({calls} calls), {times} x the conversion")

    def start(self):
        heading("start of the process to the menu presented")
        self.startx()
        firsts, insides = [], []
        for _ in range(self.starts):
            t0 = time.time()
            self.startgame()
            trace = self.readtrace()
            first, began = firsttime(trace, "present"), firsttime(trace, "start")
            if first is not None and began is not None:
                firsts.append((first - t0) * 1000)
                insides.append((first - began) * 1000)
            self.stopgame()
        print(f"quorvel (Xvfb, software renderer), ms from the shell's fork: {summary(firsts)}")
        print(f"quorvel, ms from pf_init (after the dynamic linker):  {summary(insides)}")
        for v in ("SDL_FRAMEBUFFER_ACCELERATION=1", "SDL_RENDER_DRIVER=opengl"):
            t0 = time.time()
            self.startgame(dict([v.split("=", 1)]))
            first = firsttime(self.readtrace(), "present")
            time.sleep(0.5)
            ms = f"{(first - t0) * 1000:.1f}" if first is not None else "?"
            print(f"quorvel with {v}: first picture {ms} ms, {status(self.game.pid, 'Threads')} threads, VmHWM {hwm(self.game.pid)}")
            self.stopgame()
        # The replay program reaches the menu, presents it (a screenshot
        # here) and ends on Esc; a fork and exec of /bin/true is the floor.
        runs = self.starts * 10

        def loop(*args):
            t0 = time.time()
            for _ in range(runs):
                quiet(args)
            return (time.time() - t0) * 1000 / runs

        (self.work / "menu.script").write_text("shot:menu Esc\n")
        replay = str(self.bin / "quorvel-replay")
        ms = loop(replay, "--shots", str(self.work), str(self.work / "menu.script"))
        print(f'quorvel-replay "shot:menu Esc" start to exit: {ms:.2f} ms a run (mean of {runs})')
        (self.work / "esc.script").write_text("Esc\n")
        print(f'quorvel-replay "Esc" start to exit:           {loop(replay, str(self.work / "esc.script")):.2f} ms a run')
        print(f"/bin/true start to exit (the floor):          {loop('/bin/true'):.2f} ms a run")

    def measureidle(self, label):
        c0, s0 = cpuns(self.game.pid), switches(self.game.pid)
        time.sleep(self.idle)
        c1, s1 = cpuns(self.game.pid), switches(self.game.pid)
        print(f"{label:<28} CPU {(c1 - c0) / 10000000 / self.idle:.4f}% of a core, {(s1 - s0) / self.idle:.1f} wakeups/s")

    def idlesection(self):
        heading(f"CPU while idle, {self.idle:g} s each")
        self.startx()
        self.startgame()
        self.focusgame()
        self.measureidle("at the menu:")
        self.keysandwait(1, "1")  # easy game: the first problem waits in the number input
        self.measureidle("in a game's number input:")
        self.stopgame()
        self.startgame()
        self.focusgame()
        self.keysandwait(1, "8")
        self.measureidle("in the score viewer:")
        self.stopgame()

    def latency(self, label):
        """Key-to-picture latency: from SDL queueing the key-down (the
        "queued" trace, taken in an event watch as SDL reads the window
        system's event) to the return of the present call, with where the
        time goes."""
        lat = latencies(self.readtrace())
        sizes = Counter(l[5] for l in lat)
        size = max(sizes, key=lambda s: (sizes[s], s)) if sizes else ""
        print(f"{label}, {size}:")
        for i, what in enumerate(
            ("key queued to present returned", "  queued to handled", "  handled to converted", "  bars and scaled copy", "  present call")
        ):
            print(f"  {what:<31} {summary([l[i] for l in lat])} ms")

    def latencysection(self):
        heading(f"key to presented picture, {self.keys} keys each")
        self.startx()
        self.startgame()
        self.focusgame()
        # 'x' is no menu choice: the menu waits again and presents again.
        self.cleartrace()
        self.keysandwait(self.keys, "--delay", "15", *["x"] * self.keys)
        self.latency("menu, key x (no redraw), window")
        # The viewer redraws its whole page for every Down.
        self.keysandwait(1, "8")
        self.cleartrace()
        self.keysandwait(self.keys, "--delay", "15", *["Down"] * self.keys)
        self.latency("viewer, key Down (page redrawn), window")
        self.keysandwait(1, "Escape")
        self.keysandwait(1, "F11")
        time.sleep(0.3)
        self.cleartrace()
        self.keysandwait(self.keys, "--delay", "15", *["x"] * self.keys)
        self.latency("menu, key x (no redraw), fullscreen")
        # From xdotool's start to the picture, one key at a time: the whole
        # way through the X server, as a player's key goes.
        whole = []
        for _ in range(30):
            t0 = time.time()
            self.keysandwait(1, "x")
            last = lasttime(self.readtrace(), "present")
            if last is not None:
                whole.append((last - t0) * 1000)
        print(f"  xdotool started to present returned, fullscreen: {summary(whole)} ms")
        print(f"  peak resident memory after all this: {hwm(self.game.pid)}")
        self.stopgame()

    def presentcost(self):
        """Instructions of one present in the window program, and of the SDL
        calls in it, at 960x720 and in fullscreen: deterministic where the
        wall times are not. The X server's own work in the present is not
        counted."""
        heading("instructions per present (callgrind, 30 keys each)")
        if not shutil.which("valgrind"):
            print("valgrind is not installed")
            return
        self.startx()
        out = self.work / "present.out"
        for mode in ("window", "fullscreen"):
            self.startgame(
                {"LD_BIND_NOW": "1"},
                ["valgrind", "--tool=callgrind", "--compress-strings=no", "--compress-pos=no", f"--callgrind-out-file={out}"],
            )
            self.focusgame()
            if mode == "fullscreen":
                self.keysandwait(1, "F11")
                time.sleep(1)
            self.keysandwait(30, "--delay", "50", *["x"] * 30)
            subprocess.run(["xdotool", "key", "Escape"])
            self.game.wait()
            self.game = None
            size = next((s for _, w, s in reversed(self.readtrace()) if w == "present"), "")
            for p in PRESENTCALLS:
                ir, calls = percall(out, p) if out.exists() else (None, 0)
                if calls:
                    print(f"{mode:<11} {size:<9} {p:<20} {ir:>9} instructions a call ({calls} calls)")

    def ticks(self):
        heading(f"tick source, {self.ticksecs} s")
        sys.stdout.flush()
        subprocess.run([str(self.bin / "quorvel_ticks"), self.ticksecs], check=True)

    def scalingsection(self):
        heading("the present's own work: palette conversion and scaler")
        r = subprocess.run(
            [str(self.bin / "quorvel_scaling_bench"), f"--benchmark_repetitions={self.reps}", "--benchmark_report_aggregates_only=true"],
            capture_output=True,
            text=True,
            check=True,
        )
        for line in r.stdout.splitlines():
            if "_median" in line or "Benchmark" in line:
                print(line)

    def memory(self):
        heading("peak resident memory")
        if not Path("/usr/bin/time").exists():
            print(NOTIME)
            return
        self.startx()
        self.startgame()
        self.focusgame()
        self.keysandwait(1, "8")
        self.keysandwait(1, "Escape")
        print(f"quorvel at the menu, after the viewer: VmHWM {hwm(self.game.pid)}")
        self.stopgame()
        # A whole easy game of empty answers, its score screen, the viewer
        # and the exit.
        script = self.work / "game.script"
        script.write_text('"1"\n' + "wait:20 Enter\n" * 16 + 'Space "8" Esc Esc\n')
        took = self.work / "took"
        st, _, rss = timed([str(self.bin / "quorvel-replay"), str(script)], took)
        print(f"quorvel-replay, a whole game and the viewer (status {st}): max RSS {rss / 1024:.1f} MB")
        _, _, rss = timed(["/bin/true"], took)
        print(f"/bin/true: max RSS {rss / 1024:.1f} MB")

    def journal(self):
        heading("the journal read whole: stats, the class report and the drill's start beside wc -l and awk")
        if not Path("/usr/bin/time").exists():
            print(NOTIME)
            return
        # Journals as a class of 60 writes them (bench/classjournal.awk),
        # and the one of a million lines with one line more whose player's
        # name is 100 MB long.
        fonts = [self.bin / f for f in FONTS]
        dirs = []
        for n in self.sizes:
            d = self.work / f"j{n}"
            d.mkdir(exist_ok=True)
            for f in fonts:
                shutil.copy(f, d)
            with open(d / "QUORVEL.CSV", "wb") as out:
                subprocess.run(["awk", "-v", f"n={n}", "-v", "pupils=60", "-f", str(self.here / "classjournal.awk")], stdout=out, check=True)
            dirs.append(d)
        huge = None
        if (self.work / "j1000000").is_dir():
            huge = self.work / "jhuge"
            huge.mkdir(exist_ok=True)
            for f in [self.work / "j1000000/QUORVEL.CSV", *fonts]:
                shutil.copy(f, huge)
            with open(huge / "QUORVEL.CSV", "ab") as out:
                out.write(b"2021-06-01T10:00:00+01:00,2021-06-01T10:00:00+01:00,1,1,0,0,2 + 2,4,5,20,0,0,0,")
                for _ in range(100):
                    out.write(b"x" * 1000000)
                out.write(b"\r\n")
            dirs.append(huge)

        def measure(label, args, env=None):
            _, secs, rss = timed(args, self.work / "took", env=env)
            print(f"  {label:<40} {secs:6.2f} s {rss / 1024:7.1f} MB")

        esc = self.work / "esc.script"
        esc.write_text("Esc Esc\n")
        html = str(self.work / "class.html")
        for j in dirs:
            journal = j / "QUORVEL.CSV"
            lines = 0
            with open(journal, "rb") as f:
                while chunk := f.read(1 << 20):
                    lines += chunk.count(b"\n")
            kb = (journal.stat().st_blocks + 1) // 2  # as du -k counts it
            print(f"{lines - 1} lines ({kb} KB)")
            measure("wc -l", ["wc", "-l", str(journal)])
            measure(
                "awk, answers and right by mode",
                ["awk", "-F,", "NR > 1 {n[$3]++; r[$3] += $12} END {for (m in n) print m, n[m], r[m]}", str(journal)],
            )
            builds = [self.bin]
            if self.before and j != huge:  # the build before took 19 GB there
                builds.insert(0, self.before / "bin")
            for b in builds:
                who = "" if b == self.bin else "before: "
                stats = str(b / "quorvel-stats")
                measure(f"{who}quorvel-stats --all", [stats, "--data", str(j), "--all"])
                measure(f"{who}quorvel-stats --all --last", [stats, "--data", str(j), "--all", "--last"])
                measure(f"{who}quorvel-stats class", [stats, "class", "--data", str(j)])
                measure(f"{who}quorvel-stats class --csv", [stats, "class", "--csv", "--data", str(j)])
                measure(f"{who}quorvel-stats class --html", [stats, "class", "--data", str(j), "--html", html])
                measure(
                    f"{who}drill, to its first screen and out",
                    [str(b / "quorvel-replay"), "--drill", "--player", "Bo A.", "--data", str(j), str(esc)],
                    env={**os.environ, "XDG_DATA_HOME": str(self.work / "private")},
                )


def main(argv):
    if len(argv) < 2 or argv[1] in ("-h", "--help"):
        print(USAGE, file=sys.stderr)
        return 2
    build = Path(argv[1]).resolve()
    sections = argv[2:] or SECTIONS
    unknown = [s for s in sections if s not in SECTIONS]
    if unknown or not (build / "bin").is_dir():
        why = f"no such section: {' '.join(unknown)}" if unknown else f"{build}/bin is not a build's"
        print(f"measure.py: {why}\n{USAGE}\nsections: {' '.join(SECTIONS)}", file=sys.stderr)
        return 2
    sys.stdout.reconfigure(line_buffering=True)
    # A signal ends the measurement as an error does: the game, Xvfb and the
    # scratch directory go.
    for s in (signal.SIGTERM, signal.SIGHUP):
        signal.signal(s, lambda *_: sys.exit(1))
    here = Path(__file__).resolve().parent
    with tempfile.TemporaryDirectory() as scratch:
        work = Path(scratch)
        for f in FONTS:
            shutil.copy(build / "bin" / f, work)
        m = Measure(build, here, work, os.environ)  # its paths from where it was started
        os.chdir(work)
        # The window program's settings stay in the scratch directory.
        os.environ["XDG_CONFIG_HOME"] = str(work / "config")
        run = {
            "machine": m.machine,
            "bench": m.benchsection,
            "callgrind": m.callgrind,
            "start": m.start,
            "idle": m.idlesection,
            "latency": m.latencysection,
            "presentcost": m.presentcost,
            "ticks": m.ticks,
            "scaling": m.scalingsection,
            "memory": m.memory,
            "journal": m.journal,
        }
        try:
            for s in SECTIONS:
                if s in sections:
                    run[s]()
        finally:
            m.close()
            os.chdir("/")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
