# The readings of bench/measure.py: the summaries it prints, Google
# Benchmark's CSV, callgrind's profile and the window program's trace, each
# on a small hand-made input whose figures are worked out by hand.
import importlib.util
import os
from pathlib import Path

import pytest

found = importlib.util.spec_from_file_location("measure", Path(os.environ["SOURCE"]) / "bench/measure.py")
measure = importlib.util.module_from_spec(found)
found.loader.exec_module(measure)


@pytest.mark.parametrize(
    "values, want",
    [
        ([], "no samples"),
        ([2.5], "median 2.500, p90 2.500, worst 2.500 (n=1)"),
        ([4, 1, 3, 2], "median 2.000, p90 4.000, worst 4.000 (n=4)"),
        ([10, 3, 7, 1, 9, 2, 8, 4, 6, 5], "median 5.000, p90 9.000, worst 10.000 (n=10)"),
        (list(range(20, 0, -1)), "median 10.000, p90 18.000, worst 20.000 (n=20)"),
    ],
)
def test_summary(values, want):
    assert measure.summary(values) == want


def test_benchtable():
    text = """name,iterations,real_time,cpu_time,time_unit,bytes_per_second,items_per_second,label,error_occurred,error_message
"floor_paletteconversion_mean",5,50000,50000,ns,,,,,
"floor_paletteconversion_median",5,48000,48000,ns,,,,,
"floor_paletteconversion_stddev",5,2000,2000,ns,,,,,
"screen_menu_mean",5,40000,40000,ns,,,,,
"screen_menu_median",5,36000,36000,ns,,,,,
"screen_menu_stddev",5,1000,1000,ns,,,,,
"screen_menu_cv",5,0.025,0.025,ns,,,,,
"hiscore_savehi/real_time_mean",5,1000000,300000,ns,,,,,
"hiscore_savehi/real_time_median",5,960000,290000,ns,,,,,
"hiscore_savehi/real_time_stddev",5,50000,1000,ns,,,,,
"""
    assert measure.benchtable(text) == [
        "benchmark                                median    spread x conversion",
        "floor_paletteconversion                48.00 us      4.0%         1.00",
        "screen_menu                            36.00 us      2.5%         0.75",
        "hiscore_savehi                        960.00 us      5.0%        20.00",
    ]


def test_percall(tmp_path):
    # Two call sites of the same procedure (in an anonymous namespace, with
    # its parameters), another procedure between them, and a call of a
    # procedure whose name only begins like it.
    profile = tmp_path / "callgrind.out"
    profile.write_text(
        """events: Ir
fn=main
cfn=(anonymous namespace)::draw(int, char const*)
calls=2 10
12 1000
cfn=drawtext(int)
calls=7 20
14 70000
cfn=(anonymous namespace)::draw(int, char const*)
calls=3 10
16 2000
cfn=drawing()
calls=1 30
18 99
"""
    )
    assert measure.percall(profile, "draw") == (600, 5)
    assert measure.percall(profile, "drawtext") == (10000, 7)
    assert measure.percall(profile, "present") == (None, 0)


def test_latencies():
    # The menu's own first present is no key's; a key handled twice counts
    # from its first handling; a picture not converted after its key is not
    # the key's; what else the program wrote to stderr is no trace.
    trace = measure.traced(
        """quorvel-trace 100.000000 start
quorvel-trace 100.010000 converted
quorvel-trace 100.011000 copied
quorvel-trace 100.012000 present 960x720
quorvel: some other line
quorvel-trace garbled present 960x720
quorvel-trace 101.000000 queued
quorvel-trace 101.000500 key
quorvel-trace 101.000700 key
quorvel-trace 101.001000 converted
quorvel-trace 101.001250 copied
quorvel-trace 101.002000 present 960x720
quorvel-trace 102.000000 queued
quorvel-trace 102.004000 present 1280x1024
quorvel-trace 102.005000 key
quorvel-trace 102.006000 converted
quorvel-trace 102.007000 copied
quorvel-trace 102.010000 present 1280x1024
"""
    )
    got = measure.latencies(trace)
    want = [(2.0, 0.5, 0.5, 0.25, 0.75, "960x720"), (10.0, 5.0, 1.0, 1.0, 3.0, "1280x1024")]
    assert [(*(pytest.approx(x, abs=1e-6) for x in g[:5]), g[5]) for g in got] == want
    assert measure.firsttime(trace, "present") == 100.012 and measure.lasttime(trace, "present") == 102.01


@pytest.mark.parametrize("argv", [["measure.py"], ["measure.py", "--help"], ["measure.py", "/nonexistent"], ["measure.py", "BUILD", "bench", "colour"]])
def test_refuses(argv, tmp_path, capsys):
    (tmp_path / "bin").mkdir()
    argv = [str(tmp_path) if a == "BUILD" else a for a in argv]
    assert measure.main(argv) == 2
    assert "usage: bench/measure.py BUILD_DIR [SECTION...]" in capsys.readouterr().err
