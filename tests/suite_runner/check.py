#!/usr/bin/env python3
"""The suites' runner (cmake/test-suites.py) on the probe's suites: each way a suite's
process can end gives each test its own result, and a crash hides no other test's.

  check.py <test-suites.py> <probe program>
"""
import json
import os
import re
import subprocess
import sys
import tempfile

# suite: (exit code, {test: verdict}, whether its tests were run again alone)
EXPECTED = {
    "Probe_Passing": (0, {"First": "passed", "Second": "passed"}, False),
    "Probe_Failing": (1, {"Fails": "failed", "Passes": "passed"}, False),
    "Probe_Crash": (1, {"Before": "passed", "Aborts": "failed", "After": "passed"}, True),
    "Probe_Exit": (1, {"Exits": "failed", "After": "passed"}, True),
    "Probe_Hang": (1, {"Hangs": "failed", "After": "passed"}, True),
    "Probe_Bad_Exit": (1, {"Passes": "failed", "Also_Passes": "passed"}, True),
    "Probe_Skipped": (77, {"Skips": "skipped"}, False),
    "Numbers/Probe_Cases": (1, {"Passes_But_Two/0": "passed", "Passes_But_Two/1": "failed",
                                "Passes_But_Two/2": "passed"}, True),
}


def verdicts(output, suite):
    """{test: verdict} from the runner's own lines."""
    counts = re.search(rf"^vessaro-suite: {re.escape(suite)} tests=(\d+) passed=(\d+) skipped=(\d+) failed=(\d+)$",
                       output, re.M)
    failed = set(re.findall(rf"^vessaro-suite: FAILED {re.escape(suite)}\.(\S+)", output, re.M))
    return counts, failed


def main(script, probe):
    problems = []
    # The runner's limit for a test without a result: ten seconds, so that a loaded machine's
    # slow start is not taken for the hang.
    with tempfile.TemporaryDirectory() as folder:
        suites_json = os.path.join(folder, "probe_suites.json")
        subprocess.run([sys.executable, script, "discover", probe, folder, "10", "PROBE=1", "1", suites_json,
                        os.path.join(folder, "probe_suites.cmake")], check=True)
        with open(suites_json, encoding="utf-8") as f:
            listed = json.load(f)["suites"]
        if sorted(listed) != sorted(EXPECTED):
            problems.append(f"suites listed: {sorted(listed)}")
        for suite, (code, tests, again) in EXPECTED.items():
            run = subprocess.run([sys.executable, script, "run", suites_json, suite], capture_output=True,
                                 text=True, errors="replace", timeout=120)
            output = run.stdout
            counts, failed = verdicts(output, suite)
            want_failed = {t for t, v in tests.items() if v == "failed"}
            want_counts = (len(tests), sum(v == "passed" for v in tests.values()),
                           sum(v == "skipped" for v in tests.values()), len(want_failed))
            if run.returncode != code:
                problems.append(f"{suite}: exit code {run.returncode}, not {code}")
            if counts is None or tuple(int(n) for n in counts.groups()) != want_counts:
                problems.append(f"{suite}: counts {counts.groups() if counts else None}, not {want_counts}")
            if failed != want_failed:
                problems.append(f"{suite}: failed {sorted(failed)}, not {sorted(want_failed)}")
            if ("run again, each in a process of its own" in output) != again:
                problems.append(f"{suite}: {'no ' if again else ''}second run alone")
            if problems and problems[-1].startswith(suite):
                print(output)
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
