# Checks of the installed game, one case a test, each run by ctest as
#   python3 -m pytest install_test.py::test_CASE
# with CMAKE, SOURCE and BUILD (the source and build directories), WORK (a
# scratch directory of this folder), GAME_BUILT (1 when the SDL game quorvel
# is built), GAMESDIR, PROGRAMDIR and FONTDIR (where the launcher, the
# programs and the font pair are installed under the prefix), SITE (the
# browser build's site, made or not) and HSCLAYOUT (the score file's layout,
# which the build writes from quorvel/hiscore/hsclayout.h) in the
# environment. The installed tree of the case prefix is $WORK/installed;
# each case works in $WORK/CASE (conftest.py).
#
# The case debianPackage builds the package from a clean copy of the source
# tree, installs it on this machine with apt-get, then purges it. It runs
# only when ZINDRAKO_TEST_DEB=1, or in CI (CI=true) as root; it is skipped
# when the Debian tools are missing or when a package zindrako is already
# installed, which it leaves alone.
import gzip
import json
import os
import re
import shutil
import stat
import subprocess
from pathlib import Path

import pytest

CMAKE = os.environ["CMAKE"]
SOURCE = Path(os.environ["SOURCE"])
BUILD = Path(os.environ["BUILD"])
WORK = Path(os.environ["WORK"])
GAME_BUILT = os.environ["GAME_BUILT"] == "1"
GAMESDIR = os.environ["GAMESDIR"]
PROGRAMDIR = os.environ["PROGRAMDIR"]
FONTDIR = os.environ["FONTDIR"]
SITE = Path(os.environ["SITE"])
PREFIX = WORK / "installed"
LAUNCHER = PREFIX / GAMESDIR / "zindrako"
FONTS = ("QUORFONT.BMP", "QUORFONT.BMX")
ROOT = os.getuid() == 0


# The score file's layout: its size, the entries of a table, where an
# entry's fields lie.
HSC = json.loads(Path(os.environ["HSCLAYOUT"]).read_text())
HSC_SIZE = HSC["size"]


def entry(name, points, date):
    """A score entry: the name, the score as 4 bytes, the date as 7 (dd,
    month, yyyy)."""
    e = name.ljust(HSC["namesize"], b"\0") + points + date
    assert len(points) == HSC["day"] - HSC["score"] and len(e) == HSC["entrysize"], "an entry not of the layout"
    return e


# One entry: ADA, 1024 points, 05. March 2001.
SCORES = (entry(b"ADA", b"\0\0\x04\0", b"05\x032001")).ljust(HSC_SIZE, b"\0")


class Run:
    def __init__(self, rc, out, err):
        self.rc, self.out, self.err = rc, out, err

    def __repr__(self):
        return f"status {self.rc}, stdout {self.out!r}, stderr {self.err!r}"


def run(args, keys="", cwd=None, env=None, timeout=None, umask=-1):
    """Runs ARGS with KEYS on stdin; the status, stdout and stderr."""
    try:
        p = subprocess.run(
            [str(a) for a in args],
            input=keys.encode(),
            capture_output=True,
            cwd=cwd,
            env=env,
            timeout=timeout,
            umask=umask,
        )
    except subprocess.TimeoutExpired as e:
        return Run(124, (e.stdout or b"").decode(errors="replace"), (e.stderr or b"").decode(errors="replace"))
    return Run(p.returncode, p.stdout.decode(errors="replace"), p.stderr.decode(errors="replace"))


def launch(scratch, launcher, xdg, keys, *args, config=None, program=None, timeout=None, umask=-1, **env):
    """Runs the launcher with the data under XDG (as XDG_DATA_HOME), the
    settings under CONFIG (default: HOME's) and the key script KEYS on
    stdin, ARGS passed on, from SCRATCH; the program is the installation's
    quorvel-replay unless PROGRAM says otherwise. ENV is added to the
    environment."""
    (scratch / "tmp").mkdir(parents=True, exist_ok=True)
    launcher = Path(launcher)
    e = dict(os.environ)
    e.update(
        HOME=str(scratch / "home"),
        XDG_DATA_HOME=str(xdg),
        TMPDIR=str(scratch / "tmp"),
        XDG_CONFIG_HOME=str(config or scratch / "home/.config"),
        ZINDRAKO_PROGRAM=str(program or launcher.parents[len(Path(GAMESDIR).parts)] / PROGRAMDIR / "quorvel-replay"),
    )
    e.update({k: str(v) for k, v in env.items()})
    return run([launcher, *args], keys, cwd=scratch, env=e, timeout=timeout, umask=umask)


def names(d):
    """The names in directory D but the hidden ones, sorted, on one line."""
    try:
        return " ".join(sorted(n for n in os.listdir(d) if not n.startswith(".")))
    except OSError:
        return ""


def text(path):
    """The file at PATH as it is, line ends and all."""
    return Path(path).read_bytes().decode(errors="replace")


def lines(s):
    return s.count("\n")


def has_line(pattern, s):
    """Whether a line of S matches PATTERN."""
    return re.search(pattern, s, re.M) is not None


def png_size(path):
    """The PNG header's width and height, big-endian, at bytes 16 to 23."""
    try:
        head = Path(path).read_bytes()[16:24]
    except OSError:
        return None
    if len(head) < 8:
        return None
    return int.from_bytes(head[:4], "big"), int.from_bytes(head[4:], "big")


def same_file(a, b):
    try:
        return Path(a).read_bytes() == Path(b).read_bytes()
    except OSError:
        return False


def mode(path):
    return f"{stat.S_IMODE(os.stat(path).st_mode):o}"


def check_tree(root):
    """The installed tree under ROOT (a prefix, possibly inside a DESTDIR):
    the launcher alone in the games directory, the programs in the program
    directory, and nothing in bin/."""
    # Every program cmake/install.cmake installs with zindrako_install_program.
    programs = (["quorvel"] if GAME_BUILT else []) + ["quorvel-replay", "quorvel-serve", "quorvel-stats"]
    assert names(root / GAMESDIR) == "zindrako", f"{root / GAMESDIR} holds '{names(root / GAMESDIR)}', not 'zindrako'"
    assert names(root / PROGRAMDIR) == " ".join(programs), f"{root / PROGRAMDIR} holds '{names(root / PROGRAMDIR)}'"
    assert GAMESDIR == "bin" or not (root / "bin").exists(), f"{root}/bin exists: {names(root / 'bin')}"
    for p in [Path(GAMESDIR) / "zindrako"] + [Path(PROGRAMDIR) / q for q in programs]:
        assert os.access(root / p, os.X_OK), f"{root / p} is not executable"
    for f in FONTS:
        assert same_file(BUILD / "bin" / f, root / FONTDIR / f), f"{FONTDIR}/{f} is not the built font file"
    for f in ("tables-6-9.txt", "two-digit-sums.txt"):
        assert same_file(SOURCE / "packaging/lessons" / f, root / FONTDIR / "lessons" / f), f"{FONTDIR}/lessons/{f} is not installed"
    # The browser build, when one was made, as site/ beside the fonts, where
    # `zindrako serve` looks, whatever the folder it was made in is called.
    site = root / FONTDIR / "site"
    if (SITE / "index.html").is_file():
        made = sorted(str(f.relative_to(SITE)) for f in SITE.rglob("*") if f.is_file())
        installed = sorted(str(f.relative_to(site)) for f in site.rglob("*") if f.is_file())
        assert installed == made, f"{site} holds {installed}, not the site's {made}"
        for f in made:
            assert same_file(SITE / f, site / f), f"{site / f} is not the site's"
    else:
        assert not site.exists(), f"{site} is installed with no site made"
    assert (root / "share/applications/zindrako.desktop").is_file(), "no desktop entry"
    assert (root / "share/metainfo/zindrako.metainfo.xml").is_file(), "no AppStream metainfo"
    for n in (16, 32, 48, 64, 128, 256):
        icon = root / f"share/icons/hicolor/{n}x{n}/apps/zindrako.png"
        assert png_size(icon) == (n, n), f"{icon} is not a {n}x{n} PNG ({png_size(icon)})"
    assert (root / "share/icons/hicolor/scalable/apps/zindrako.svg").is_file(), "no scalable icon"
    try:
        page = gzip.decompress((root / "share/man/man6/zindrako.6.gz").read_bytes()).decode(errors="replace")
    except OSError:
        page = ""
    assert has_line(r"^\.TH ZINDRAKO 6", page), "share/man/man6/zindrako.6.gz is not the manual page"


def test_prefix(scratch):
    shutil.rmtree(PREFIX, ignore_errors=True)
    r = run([CMAKE, "--install", BUILD, "--prefix", PREFIX])
    assert r.rc == 0, f"cmake --install failed: {r}"
    check_tree(PREFIX)
    # The installed programs run on the installed font pair.
    (scratch / "run").mkdir()
    for f in FONTS:
        shutil.copy(PREFIX / FONTDIR / f, scratch / "run")
    r = run([PREFIX / PROGRAMDIR / "quorvel-replay"], "shot:menu Esc", cwd=scratch / "run")
    assert r.rc == 0, f"the installed quorvel-replay ended with {r.rc}"
    assert (scratch / "run/menu.png").is_file(), "the installed quorvel-replay drew no menu"


def test_destdir(scratch):
    stage = scratch / "stage"
    r = run([CMAKE, "--install", BUILD, "--prefix", "/usr"], env=dict(os.environ, DESTDIR=str(stage)))
    assert r.rc == 0, f"cmake --install with DESTDIR failed: {r}"
    check_tree(stage / "usr")
    outside = [n for n in os.listdir(stage) if n != "usr"]
    assert not outside, f"installed outside the prefix: {outside}"
    # The staged launcher finds the game and the fonts relative to itself,
    # and reads the fonts there: nothing is copied into the data directory.
    r = launch(scratch, stage / "usr" / GAMESDIR / "zindrako", scratch / "xdg", "Esc")
    assert r.rc == 0, f"the staged launcher: {r}"
    data = scratch / "xdg/zindrako"
    assert data.is_dir() and not os.listdir(data), f"the staged launcher left files in the data directory: {names(data)}"


def test_launcherDataDirectory(scratch):
    data = scratch / "xdg/zindrako"
    xdg = scratch / "xdg"
    # First run: the data directory is made, and the game runs there (its
    # screenshot lands there) with the installed fonts, copied nowhere.
    r = launch(scratch, LAUNCHER, xdg, "shot:menu Esc")
    assert r.rc == 0, f"first run: {r}"
    assert data.is_dir(), f"the data directory {data} was not made"
    assert names(data) == "menu.png", f"the data directory holds '{names(data)}', not the screenshot alone"
    assert (data / "menu.png").is_file(), "the game did not run in the data directory"
    assert f"high scores are kept in {data}/QUORVEL.HSC" in r.err, "the launcher did not tell where the scores are"
    # A score file in the data directory is the one the game reads, and it
    # stays as it is across runs that enter no score.
    (data / "QUORVEL.HSC").write_bytes(SCORES)
    for which in ("second", "third"):
        r = launch(scratch, LAUNCHER, xdg, '"8" shot:scores Esc Esc')
        assert r.rc == 0, f"{which} run: {r}"
        assert (data / "QUORVEL.HSC").read_bytes() == SCORES, f"{which} run changed or lost QUORVEL.HSC"
    # A short score file stops the game with 100: it is the data directory's.
    (data / "QUORVEL.HSC").write_bytes(SCORES[:100])
    r = launch(scratch, LAUNCHER, xdg, "Esc")
    assert r.rc == 100, f"with a short QUORVEL.HSC in the data directory the game ended with {r.rc}, not 100"
    (data / "QUORVEL.HSC").write_bytes(SCORES)
    # The program's status and the arguments pass through the launcher.
    assert launch(scratch, LAUNCHER, xdg, "").rc == 3, "a used-up script did not give 3 through the launcher"
    assert launch(scratch, LAUNCHER, xdg, "Esc", "--no-such-option").rc == 2, "a bad option did not give 2"
    r = launch(scratch, LAUNCHER, xdg, "Esc", "--scaling")
    assert r.rc == 2, f"--scaling without its mode: {r}"
    assert has_line("^usage: zindrako", r.err), f"no usage line for a bad option: {r}"
    r = launch(scratch, LAUNCHER, xdg, "", "--help")
    assert r.rc == 0 and has_line("^usage: zindrako", r.out), f"--help: {r}"
    # The settings file may name the data directory; --data still wins.
    cfg = scratch / "cfg"
    (cfg / "zindrako").mkdir(parents=True)
    (cfg / "zindrako/zindrako.conf").write_text("# mine\ndata = ~/class   # the class folder\n")
    r = launch(scratch, LAUNCHER, xdg, "Esc", config=cfg)
    assert (
        r.rc == 0 and (scratch / "home/class").is_dir() and f"kept in {scratch}/home/class/QUORVEL.HSC" in r.err
    ), f"the settings file's data directory was not used: {r}"
    r = launch(scratch, LAUNCHER, xdg, "Esc", "--data", scratch / "given", config=cfg)
    assert (
        r.rc == 0 and (scratch / "given").is_dir() and not (scratch / "home/class/QUORVEL.HSC").exists()
    ), f"--data did not win over the settings file: {r}"
    shutil.rmtree(scratch / "given")
    shutil.rmtree(scratch / "home/class")
    # Without XDG_DATA_HOME, or with a relative one, the data is under HOME.
    for bad in ("", "relative/dir"):
        shutil.rmtree(scratch / "home", ignore_errors=True)
        r = launch(scratch, LAUNCHER, bad, "Esc")
        assert r.rc == 0, f"with XDG_DATA_HOME='{bad}': {r}"
        assert (
            scratch / "home/.local/share/zindrako"
        ).is_dir(), f"with XDG_DATA_HOME='{bad}' the data did not go to $HOME/.local/share/zindrako"
    assert not (scratch / "relative").exists(), "a relative XDG_DATA_HOME was used"
    leftovers = set(names(data).split()) - {"QUORVEL.HSC", "menu.png", "scores.png"}
    assert not leftovers, f"the data directory holds stray files: {leftovers}"


def test_launcherFonts(scratch):
    # The game reads the font pair where it is installed: a FIFO or a
    # damaged pair in the data directory is never opened.
    data = scratch / "xdg/zindrako"
    data.mkdir(parents=True)
    os.mkfifo(data / "QUORFONT.BMX")
    (data / "QUORFONT.BMP").write_text("x")
    r = launch(scratch, LAUNCHER, scratch / "xdg", "shot:menu Esc", timeout=20)
    assert r.rc == 0 and (data / "menu.png").is_file(), f"the game did not start beside a FIFO and a bad font: {r}"
    # ZINDRAKO_FONTS names another pair; one missing there stops the launch.
    fonts = scratch / "fonts"
    fonts.mkdir()
    shutil.copy(PREFIX / FONTDIR / "QUORFONT.BMP", fonts)
    r = launch(scratch, LAUNCHER, scratch / "xdg", "", ZINDRAKO_FONTS=fonts)
    assert r.rc == 1 and has_line(
        "^" + re.escape(f"zindrako: the font file {fonts}/QUORFONT.BMX is missing"), r.err
    ), f"ZINDRAKO_FONTS without its BMX: {r}"
    # The game run by hand reads the pair in the folder it runs in, and
    # without one says so, as it always has.
    byhand = scratch / "byhand"
    byhand.mkdir()
    replay = PREFIX / PROGRAMDIR / "quorvel-replay"
    r = run([replay], "Esc", cwd=byhand)
    said = (r.out + r.err).rstrip("\n")
    assert r.rc == 1 and said == "Font is depenetrated. Egglamer!!", f"by hand without fonts: {r}"
    for f in FONTS:
        shutil.copy(PREFIX / FONTDIR / f, byhand)
    r = run([replay], "shot:menu Esc", cwd=byhand)
    assert r.rc == 0 and (byhand / "menu.png").is_file(), f"by hand beside a font pair: {r}"


def test_launcherErrors(scratch):
    # A stand-in program that records that it ran.
    marker = scratch / "ran"
    program = scratch / "program"
    program.write_text(f'#!/bin/sh\ntouch "{marker}"\n')
    program.chmod(0o755)

    def expect_error(what, pattern, r):
        """One line on stderr matching PATTERN, a non-zero status, and the
        program not run."""
        assert r.rc != 0, f"{what}: the launcher ended with 0"
        assert lines(r.err) == 1, f"{what}: not one line on stderr: {r.err!r}"
        assert has_line("^zindrako: .*" + pattern, r.err), f"{what}: the message does not say '{pattern}': {r.err!r}"
        assert not marker.exists(), f"{what}: the program ran"

    # No writable data directory: the XDG base is a file, or the data
    # directory itself is one (these stop root as well).
    (scratch / "file").touch()
    r = launch(scratch, LAUNCHER, scratch / "file", "", program=program)
    expect_error("XDG_DATA_HOME is a file", re.escape(f"cannot write to the data directory {scratch}/file/zindrako"), r)
    (scratch / "xdg").mkdir()
    (scratch / "xdg/zindrako").touch()
    r = launch(scratch, LAUNCHER, scratch / "xdg", "", program=program)
    expect_error("the data directory is a file", re.escape(f"cannot write to the data directory {scratch}/xdg/zindrako"), r)
    if not ROOT:
        ro = scratch / "ro/zindrako"
        ro.mkdir(parents=True)
        ro.chmod(0o555)
        r = launch(scratch, LAUNCHER, scratch / "ro", "", program=program)
        ro.chmod(0o755)
        expect_error("a read-only data directory", "cannot write to the data directory", r)
    # Neither XDG_DATA_HOME nor HOME.
    env = {k: v for k, v in os.environ.items() if k not in ("HOME", "XDG_DATA_HOME")}
    r = run([LAUNCHER], env=dict(env, ZINDRAKO_PROGRAM=str(program)))
    expect_error("no HOME", "no data directory", r)
    # The font pair missing from the installation: nothing is made.
    copy = scratch / "prefix"
    xdg2 = scratch / "xdg2"
    for f in FONTS:
        shutil.rmtree(copy, ignore_errors=True)
        shutil.rmtree(xdg2, ignore_errors=True)
        shutil.copytree(PREFIX, copy, symlinks=True)
        (copy / FONTDIR / f).unlink()
        r = launch(scratch, copy / GAMESDIR / "zindrako", xdg2, "", program=program)
        expect_error(f"{f} missing", f"font file .*/{re.escape(f)} is missing", r)
        assert not xdg2.exists(), f"{f} missing: the data directory was made all the same"
    # The game missing from the installation.
    r = launch(scratch, LAUNCHER, xdg2, "", program=copy / PROGRAMDIR / "no-such-game")
    expect_error("game missing", "game program .*no-such-game is missing", r)


def test_launcherConcurrent(scratch):
    # Eight launches at once into a data directory not made yet: every one
    # makes it or finds it made, starts the game, and leaves nothing behind.
    data = scratch / "xdg/zindrako"
    keys = scratch / "keys"
    keys.write_text("Esc")
    env = dict(
        os.environ,
        HOME=str(scratch / "home"),
        XDG_DATA_HOME=str(scratch / "xdg"),
        ZINDRAKO_PROGRAM=str(PREFIX / PROGRAMDIR / "quorvel-replay"),
    )
    runs = []
    for k in range(1, 9):
        with open(keys) as stdin, open(scratch / f"err{k}", "w") as err:
            runs.append(subprocess.Popen([LAUNCHER], stdin=stdin, stdout=subprocess.DEVNULL, stderr=err, cwd=scratch, env=env))
    for k, p in enumerate(runs, 1):
        rc = p.wait(timeout=100)
        assert rc == 0, f"launch {k} of 8 ended with {rc}: {text(scratch / f'err{k}')}"
    assert data.is_dir() and not os.listdir(data), f"the launches left files behind: {os.listdir(data)}"


def test_launcherDataOption(scratch):
    # --data DIR and ZINDRAKO_DATA name the data directory itself; a
    # relative one is taken from the current directory; --data wins.
    xdg = scratch / "xdg"
    r = launch(scratch, LAUNCHER, xdg, "shot:menu Esc", "--data", "class")
    assert r.rc == 0, f"--data class: {r}"
    assert (scratch / "class/menu.png").is_file(), f"--data class did not run the game in {scratch}/class"
    assert f"high scores are kept in {scratch}/class/QUORVEL.HSC" in r.err, "--data: the launcher did not tell where the scores are"
    # Only the outbox is kept beside it, in the private folder.
    assert not (xdg / "zindrako").exists(), "--data: the XDG data directory was made all the same"
    r = launch(scratch, LAUNCHER, xdg, "shot:menu Esc", ZINDRAKO_DATA=scratch / "env")
    assert r.rc == 0 and (scratch / "env/menu.png").is_file(), f"ZINDRAKO_DATA was not used: {r}"
    r = launch(scratch, LAUNCHER, xdg, "shot:opt Esc", f"--data={scratch}/opt", ZINDRAKO_DATA=scratch / "env")
    assert (scratch / "opt/opt.png").is_file() and not (scratch / "env/opt.png").exists(), "--data=DIR did not win over ZINDRAKO_DATA"
    # The arguments after the options go to the game.
    r = launch(scratch, LAUNCHER, xdg, "Esc", "--data", "class", "--no-such-option")
    assert r.rc == 2 and r.err.split("\n")[0] == "zindrako: unknown option --no-such-option", f"an option after --data: {r}"
    r = launch(scratch, LAUNCHER, xdg, "", "--data")
    assert r.rc == 2 and r.err.split("\n")[0] == "zindrako: --data needs a directory", f"--data without a directory: {r}"

    # A folder a class shares: setgid and group-writable.
    shared = scratch / "shared"
    shared.mkdir()
    shared.chmod(0o2770)
    # A score entered there: the lock the save makes is the group's too, and
    # the score file keeps its mode. (Table 1 holds only negative scores, so
    # a game of empty answers enters it.)
    hsc = shared / "QUORVEL.HSC"
    hsc.write_bytes((entry(b"n", b"\xff\xff\xfc\x18", bytes(7)) * HSC["entries"]).ljust(HSC_SIZE, b"\0"))
    hsc.chmod(0o664)
    keys = '"1"' + " Enter" * 16 + ' "Ann" Enter Esc Esc'
    r = launch(scratch, LAUNCHER, xdg, keys, "--data", "shared", umask=0o022)
    assert r.rc == 0, f"the game in the shared folder failed: {r}"
    assert hsc.read_bytes()[:3] == b"Ann", "the score entered in the shared folder was not saved"
    for f in ("QUORVEL.HSC", "QUORVEL.HSC.lock"):
        assert mode(shared / f) == "664", f"{f} in a shared folder has mode {mode(shared / f)}, not 664"

    # Root with another user's HOME is refused, in one line, before
    # anything is made there.
    if ROOT:
        home = scratch / "home"
        home.mkdir(exist_ok=True)
        os.chown(home, 65534, 65534)
        r = launch(scratch, LAUNCHER, "", "", program="/bin/true")
        assert (
            r.rc == 1
            and lines(r.err) == 1
            and has_line("^" + re.escape(f"zindrako: will not run as root in {home}/.local/share/zindrako"), r.err)
        ), f"root with another user's HOME: {r}"
        assert not (home / ".local").exists(), "root made a directory in another user's HOME"


def section(body, header):
    """The lines of BODY from the line HEADER to the end."""
    at = body.find("\n" + header + "\n")
    return "" if at < 0 else body[at + 1 :]


def test_desktopEntry(scratch):
    entry = PREFIX / "share/applications/zindrako.desktop"
    r = run(["desktop-file-validate", entry])
    assert r.rc == 0, f"desktop-file-validate: {r}"
    assert not (r.out + r.err), f"desktop-file-validate warns: {r}"
    body = text(entry)
    # What it starts and shows is installed under those names.
    main = body.split("\n[Desktop Action", 1)[0]
    exec_cmd = "\n".join(re.findall(r"^Exec=(.*)$", main, re.M))
    icon = "\n".join(re.findall(r"^Icon=(.*)$", body, re.M))
    assert os.access(PREFIX / GAMESDIR / exec_cmd, os.X_OK), f"Exec={exec_cmd} is not the installed launcher"
    assert (PREFIX / f"share/icons/hicolor/48x48/apps/{icon}.png").is_file(), f"Icon={icon} is not an installed icon"
    assert has_line("^Categories=.*Game;", body), "the entry is not in the Game category"
    # Its actions start the drill and the day's challenge through the same
    # launcher.
    drill = section(body, "[Desktop Action drill]").split("\n")
    assert "Name=Practise missed problems" in drill, "no action 'Practise missed problems'"
    assert f"Exec={exec_cmd} drill" in drill, f"the drill action does not start '{exec_cmd} drill'"
    challenge = section(body, "[Desktop Action challenge]").split("\n")
    assert "Name=Today's challenge" in challenge, "no action 'Today's challenge'"
    assert f"Exec={exec_cmd} challenge" in challenge, f"the challenge action does not start '{exec_cmd} challenge'"


def test_metainfo(scratch):
    info = PREFIX / "share/metainfo/zindrako.metainfo.xml"
    r = run(["appstreamcli", "validate", "--no-net", "--pedantic", info])
    log = r.out + r.err
    assert r.rc == 0, f"appstreamcli validate: {log}"
    assert not has_line("^[EWIP]:", log), f"appstreamcli validate remarks: {log}"
    body = text(info)
    # It launches the installed desktop entry. (Its newest release is the
    # project's version: packaging.oneVersion.)
    launchable = "\n".join(re.findall(r'<launchable type="desktop-id">(.*)</launchable>', body))
    assert (PREFIX / "share/applications" / launchable).is_file(), f"the launchable '{launchable}' is not an installed desktop entry"
    # The screenshot is the menu's golden image, at its size.
    w, h = png_size(SOURCE / "tests/golden/menu.png")
    assert re.search(
        f'<image type="source" width="{w}" height="{h}">[^<\\n]*/menu\\.png</image>', body
    ), f"the screenshot is not the menu at its {w}x{h}"


def test_manualPage(scratch):
    page = scratch / "zindrako.6"
    page.write_bytes(gzip.decompress((PREFIX / "share/man/man6/zindrako.6.gz").read_bytes()))
    body = text(page)
    assert not re.search("@[A-Z_]*@", body), "the manual page holds an unfilled @VARIABLE@"
    # The page renders without a warning.
    r = run(["groff", "-t", "-man", "-ww", "-z", page], env=dict(os.environ, LC_ALL="C.UTF-8"))
    assert r.rc == 0, f"groff failed: {r}"
    assert not (r.out + r.err), f"groff warns: {r.out + r.err}"
    # It names the launcher, its commands, and the data directory.
    assert has_line(r"^\.B zindrako$", body), "the manual page does not name zindrako"
    assert has_line(r'^\.B "zindrako replay"|^\.B zindrako replay$', body), "the manual page does not name zindrako replay"
    assert has_line(r"^\.B zindrako drill", body) and has_line(r"^\.SH PRACTICE", body), "the manual page does not tell of zindrako drill"
    assert has_line(r'^\.B "zindrako stats"|^\.B zindrako stats$', body), "the manual page does not name zindrako stats"
    assert r"${XDG_DATA_HOME:\-$HOME/.local/share}/zindrako" in body, "the manual page does not name the data directory"


def test_launcherReplay(scratch):
    # `zindrako replay` runs quorvel-replay in a scratch copy of the data
    # directory, which it names; the script and the screenshot directory
    # it is given are the caller's.
    xdg = scratch / "xdg"
    data = xdg / "zindrako"
    (scratch / "shots").mkdir()
    data.mkdir(parents=True)
    (data / "QUORVEL.HSC").write_bytes(SCORES)
    (scratch / "keys").write_text('shot:menu "8" shot:scores Esc Esc')
    r = launch(scratch, LAUNCHER, xdg, "", "replay", "--seed", "7", "--shots", "shots", "keys", program="/nonexistent")
    assert r.rc == 0, f"zindrako replay: {r}"
    assert (scratch / "shots/menu.png").is_file() and (
        scratch / "shots/scores.png"
    ).is_file(), "the screenshots did not go to the caller's shots directory"
    said = (
        "^"
        + re.escape(f"zindrako: replaying in {scratch}/tmp/zindrako-replay.")
        + "[^,\\n]*"
        + re.escape(f", a scratch copy of the data directory {data}, removed at the end (--keep keeps it)")
        + "$"
    )
    assert has_line(said, r.err), f"zindrako replay did not say where it plays: {r.err!r}"
    assert names(scratch / "tmp") == "", f"zindrako replay left its scratch copy: {names(scratch / 'tmp')}"
    # Without a script it reads the keys from stdin, and writes the shots
    # into the scratch copy, where it runs, kept with --keep; its statuses
    # pass through. The data directory stays as it was.
    keys = '"4" "9999" Enter "9999" Enter "9999" Enter "EVE" Enter shot:here Esc Esc'
    r = launch(scratch, LAUNCHER, xdg, keys, "replay", "--keep")
    copy = re.findall(r"^zindrako: replaying in ([^,\n]*),.*$", r.err, re.M)
    assert r.rc == 0 and len(copy) == 1 and Path(copy[0], "here.png").is_file(), f"zindrako replay from stdin: {r}"
    assert names(data) == "QUORVEL.HSC" and (
        data / "QUORVEL.HSC"
    ).read_bytes() == SCORES, f"zindrako replay changed the data directory: {names(data)}"
    r = launch(scratch, LAUNCHER, xdg, "", "replay", "missing-script")
    assert r.rc == 2 and f"cannot read {scratch}/missing-script" in r.err, f"zindrako replay of a missing script: {r}"
    r = launch(scratch, LAUNCHER, xdg, "shot:there Esc", "--data", "class", "replay")
    assert (
        r.rc == 0
        and (scratch / "class/there.png").is_file()
        and f"zindrako: replaying in the data directory {scratch}/class" in r.err.split("\n")
    ), f"--data DIR replay did not run in DIR: {r}"


def test_launcherStats(scratch):
    # `zindrako stats` reads the data directory's journal; a chart goes
    # where it is started.
    xdg = scratch / "xdg"
    data = xdg / "zindrako"
    r = launch(scratch, LAUNCHER, xdg, "", "stats")
    assert r.rc == 1 and f"no journal {data}/QUORVEL.CSV" in r.err, f"zindrako stats without a journal: {r}"
    r = launch(scratch, LAUNCHER, xdg, '"1"' + " Enter" * 16 + " Enter Esc")
    assert r.rc == 0 and (data / "QUORVEL.CSV").is_file(), f"a game left no journal: {r}"
    r = launch(scratch, LAUNCHER, xdg, "", "stats")
    assert r.rc == 0 and has_line("^1 easy level  *1  *1  *0  *0  *-$", r.out), f"zindrako stats: {r}"
    r = launch(scratch, LAUNCHER, xdg, "", "stats", "--plot", "chart.png")
    assert r.rc == 0 and (scratch / "chart.png").is_file(), f"zindrako stats --plot: {r}"
    r = launch(scratch, LAUNCHER, xdg, "", "--data", "class", "stats", "--last")
    assert r.rc == 1 and f"no journal {scratch}/class/QUORVEL.CSV" in r.err, f"--data DIR stats did not read DIR: {r}"


def test_launcherDrill(scratch):
    # `zindrako drill` runs the drill in the data directory; a lesson file
    # is named from where the launcher was started.
    xdg = scratch / "xdg"
    data = xdg / "zindrako"
    journal = data / "QUORVEL.CSV"
    shutil.copy(PREFIX / FONTDIR / "lessons/tables-6-9.txt", scratch / "mine.txt")
    r = launch(scratch, LAUNCHER, xdg, '"1" Enter Esc Enter', "drill", "--lesson", "mine.txt")
    assert r.rc == 0, f"zindrako drill --lesson: {r}"
    assert ",lesson mine.txt (20),1," in text(journal), f"the lesson's answer is not in the journal with its name: {text(journal)}"
    assert "practising from the journal" not in r.err, "a lesson told of practising from the journal"
    # A lesson named without a folder and not in the current one is an
    # installed lesson, as the installed lessons' own start line says.
    r = launch(scratch, LAUNCHER, xdg, '"1" Enter Esc Enter', "drill", "--lesson", "two-digit-sums.txt")
    assert r.rc == 0 and ",lesson two-digit-sums.txt (" in text(journal), f"an installed lesson by its name alone: {r}"
    assert not (data / "QUORVEL.HSC").exists(), "a lesson made a score file"
    # The drill of the journal: the lesson's answer is no game's, so
    # there is nothing to practise, and a key ends it.
    r = launch(scratch, LAUNCHER, xdg, "Enter", "drill")
    assert r.rc == 0, f"zindrako drill: {r}"
    assert (
        f"practising from the journal {journal}" in r.err and "high scores are kept" not in r.err
    ), f"the drill told of the score file: {r.err!r}"
    (scratch / "bad.txt").write_text("count 0\n")
    r = launch(scratch, LAUNCHER, xdg, "", "drill", "--lesson=bad.txt")
    assert r.rc == 2 and has_line("^" + re.escape(f"zindrako: {scratch}/bad.txt:1: count"), r.err), f"a bad lesson file: {r}"


def test_launcherClass(scratch):
    # A class folder: the day's challenge through the launcher, the player
    # of the settings file for stats, and the class report on the terminal,
    # as CSV and as a page written where it is asked for, not into the
    # folder.
    xdg = scratch / "xdg"
    data = scratch / "class"
    cfg = scratch / "cfg"
    (cfg / "zindrako").mkdir(parents=True)
    (cfg / "zindrako/zindrako.conf").write_text("player = ann\nclass = 5b\n")

    def zindrako(keys, *args):
        return launch(scratch, LAUNCHER, xdg, keys, "--data", data, *args, config=cfg)

    r = zindrako('"1" Enter Esc Enter', "challenge", "--player", "ann")
    assert r.rc == 0, f"zindrako challenge: {r}"
    assert (
        f"today's challenge; the answers go to the journal {data}/QUORVEL.CSV" in r.err
    ), f"the challenge did not tell of the journal: {r.err!r}"
    journal = text(data / "QUORVEL.CSV")
    assert has_line(",challenge,1,.*,ann.$", journal), f"the challenge's answer is not ann's: {journal}"
    assert not (data / "QUORVEL.HSC").exists(), "the challenge made a score file"
    r = zindrako("", "stats")
    assert r.rc == 0 and has_line("^challenge ", r.out), f"stats did not take the settings' player: {r}"
    r = zindrako("", "stats", "--player", "bob")
    assert r.rc == 0 and not has_line("^challenge ", r.out), f"stats --player bob showed ann's games: {r}"
    r = zindrako("", "class")
    assert r.rc == 0 and has_line("^ann ", r.out), f"zindrako class: {r}"
    r = zindrako("", "class", "--csv")
    assert r.rc == 0 and has_line("^ann,1,0,1,", r.out), f"zindrako class --csv: {r}"
    r = zindrako("", "class", "--html", "report.html")
    report = scratch / "report.html"
    assert r.rc == 0 and report.is_file() and '<table id="class">' in text(report), f"zindrako class --html: {r}"
    assert names(data) == "QUORVEL.CSV", f"the class folder holds more than the journal: {names(data)}"


def test_debianPackage(scratch):
    if os.environ.get("ZINDRAKO_TEST_DEB") != "1" and (os.environ.get("CI") != "true" or not ROOT):
        pytest.skip("installs a package on this machine; set ZINDRAKO_TEST_DEB=1 to run it")
    for t in ("dpkg-buildpackage", "dh", "lintian", "apt-get"):
        if not shutil.which(t):
            pytest.skip(f"no {t} (scripts/deps.sh --test installs it)")
    if "ok installed" in run(["dpkg-query", "-W", "-f", "${Status}", "zindrako"]).out:
        pytest.skip("a package zindrako is installed here already; it is left alone")
    sudo = [] if ROOT else ["sudo"]
    apt = sudo + ["env", "DEBIAN_FRONTEND=noninteractive", "apt-get", "-y", "-qq"]

    # A clean checkout: the files git tracks, as they stand in the working
    # tree (or, outside git, the tree without its build directories).
    src = scratch / "zindrako"
    src.mkdir()
    if run(["git", "-C", SOURCE, "rev-parse", "--git-dir"]).rc == 0:
        ref = run(["git", "-C", SOURCE, "stash", "create"]).out.strip() or "HEAD"
        export = f'git -C "{SOURCE}" archive "{ref}" | tar -x -C "{src}"'
    else:
        export = f"tar -C \"{SOURCE}\" --exclude='./build*' --exclude='./obj-*' -cf - . | tar -x -C \"{src}\""
    assert run(["sh", "-ec", export]).rc == 0, "cannot export the source tree"
    # Built the Debian way, with a maintainer of the builder's own.
    env = dict(os.environ, DEBFULLNAME="Pat Packager", DEBEMAIL="pat@example.net", DEB_BUILD_OPTIONS=f"parallel={os.cpu_count()}")
    r = run(["dpkg-buildpackage", "-us", "-uc", "-b"], cwd=src, env=env)
    (scratch / "build.log").write_text(r.out + r.err)
    assert r.rc == 0, "dpkg-buildpackage failed: " + "\n".join((r.out + r.err).splitlines()[-5:])
    debs = sorted(scratch.glob("zindrako_*.deb"))
    changes = sorted(scratch.glob("zindrako_*.changes"))
    assert debs and changes, "dpkg-buildpackage made no zindrako_*.deb"
    deb = debs[0]
    # lintian: no error, no warning, and none of its notes on hardening
    # (a missing bind-now or fortify is only a note to it).
    r = run(["lintian", "--fail-on", "error,warning", "--display-info", changes[0]])
    log = r.out + r.err
    assert r.rc == 0, "lintian: " + "\n".join(s for s in log.splitlines() if "root privileges" not in s)
    hardening = [s for s in log.splitlines() if " hardening-" in s]
    assert not hardening, f"lintian on hardening: {hardening}"

    def field(name):
        return run(["dpkg-deb", "-f", deb, name]).out.rstrip("\n")

    assert field("Section") == "games", f"Section: {field('Section')}"
    assert field("Maintainer") == "Pat Packager <pat@example.net>", f"Maintainer: {field('Maintainer')}, not DEBFULLNAME <DEBEMAIL>"
    depends = field("Depends")
    for lib in ["libpng16-16"] + (["libsdl2-2.0-0"] if GAME_BUILT else []):
        assert re.search(r"\b" + re.escape(lib) + r"\b", depends), f"Depends does not name {lib}: {depends}"
    contents = [s.split()[5] for s in run(["dpkg-deb", "-c", deb]).out.splitlines() if len(s.split()) > 5]
    for f in (
        "./usr/games/zindrako",
        "./usr/lib/games/zindrako/quorvel",
        "./usr/lib/games/zindrako/quorvel-replay",
        "./usr/share/games/zindrako/QUORFONT.BMP",
        "./usr/share/games/zindrako/QUORFONT.BMX",
        "./usr/share/applications/zindrako.desktop",
        "./usr/share/metainfo/zindrako.metainfo.xml",
        "./usr/share/icons/hicolor/256x256/apps/zindrako.png",
        "./usr/share/man/man6/zindrako.6.gz",
        "./usr/share/games/zindrako/lessons/tables-6-9.txt",
        "./usr/share/doc/zindrako/copyright",
    ):
        assert f in contents, f"the package lacks {f}"
    in_bin = [f for f in contents if f.startswith("./usr/bin/")]
    assert not in_bin, f"the package puts programs in /usr/bin: {in_bin}"

    # Install, run the installed game headless through the launcher as the
    # package's own test does (a short game that saves a score), purge.
    data = scratch / "autopkgtest/data"
    try:
        r = run(apt + ["install", "--no-install-recommends", deb])
        assert r.rc == 0, f"apt-get install failed: {r}"
        (scratch / "autopkgtest").mkdir()
        r = run(["sh", src / "debian/tests/headless-game"], env=dict(os.environ, AUTOPKGTEST_TMP=str(scratch / "autopkgtest")))
        assert r.rc == 0, f"the package's test failed: {r}"
        shutil.copytree(data, scratch / "data.before", symlinks=True)
    finally:
        purge = run(apt + ["purge", "zindrako"])
    assert purge.rc == 0, f"apt-get purge failed: {purge}"
    for f in ("/usr/games/zindrako", "/usr/lib/games/zindrako", "/usr/share/games/zindrako"):
        assert not os.path.lexists(f), f"{f} is still there after purging the package"
    # The player's data is not the package's: purging leaves it as it was.
    assert run(["diff", "-r", scratch / "data.before", data]).rc == 0, f"purging the package changed {data}"
