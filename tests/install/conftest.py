# What the install tests share: a scratch directory for each case, kept
# after a failure, and the exit status 77 (ctest's "skipped") when every case
# run was skipped.
import os
import shutil
from pathlib import Path

import pytest

ran = {"passed": False, "skipped": False}


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item, call):
    outcome = yield
    report = outcome.get_result()
    setattr(item, "report_" + report.when, report)


def pytest_runtest_logreport(report):
    if report.skipped:
        ran["skipped"] = True
    elif report.when == "call" and report.passed:
        ran["passed"] = True


def pytest_sessionfinish(session, exitstatus):
    if exitstatus == 0 and ran["skipped"] and not ran["passed"]:
        session.exitstatus = 77


@pytest.fixture
def scratch(request):
    """$WORK/CASE, made empty for the case. It is removed when the case
    passes or is skipped, and kept after a failure (and whenever
    QUORVEL_KEEP_SCRATCH is set) to look into."""
    name = request.node.name.removeprefix("test_")
    path = Path(os.environ["WORK"]) / name
    shutil.rmtree(path, ignore_errors=True)
    path.mkdir(parents=True)
    yield path
    setup = getattr(request.node, "report_setup", None)
    call = getattr(request.node, "report_call", None)
    skipped = (setup is not None and setup.skipped) or (call is not None and call.skipped)
    passed = call is not None and call.passed
    if skipped or (passed and not os.environ.get("QUORVEL_KEEP_SCRATCH")):
        shutil.rmtree(path, ignore_errors=True)
