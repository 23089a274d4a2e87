#!/usr/bin/env python3
"""One ctest entry per GoogleTest suite, with a fallback that keeps a crash from hiding
other tests' results.

A test program's start and exit cost more than most tests do under the sanitizers (the
loader, the sanitizers' shadow memory, the leak scan at exit, Qt's start), so a suite's
tests share one process. When that process ends without accounting for every test -- a
signal, a sanitizer's abort, an exit code gtest would not give, a test with no result --
the tests without a result are run again, each in a process of its own, and the suite's
entry names the tests that failed.

  test-suites.py discover <program> <working dir> <per-test timeout> <environment> <cost of a test>
                          <out.json> <out.cmake>
      lists the program's suites (at build time) and writes the ctest entries
  test-suites.py run <suites.json> <suite>
      runs one suite as above (ctest's command for an entry)
  test-suites.py summary <LastTest.log>
      counts the tests inside the entries of the last ctest run and names the slowest
"""
import json
import os
import re
import selectors
import subprocess
import sys
import time

SKIP_RETURN_CODE = 77
# What a whole suite may take beyond its tests' own limits: starting and ending the program.
SUITE_SLACK_SECONDS = 120
RESULT_LINE = "vessaro-suite:"


def list_tests(program, working_dir):
    """{suite: [test, ...]} in the program's order; disabled tests are left out as gtest
    leaves them out of a run."""
    listing = subprocess.run([program, "--gtest_list_tests"], cwd=working_dir, capture_output=True,
                             text=True, timeout=60)
    if listing.returncode != 0:
        sys.exit(f"{program} --gtest_list_tests failed ({listing.returncode}):\n{listing.stdout}{listing.stderr}")
    suites = {}
    suite = None
    for line in listing.stdout.splitlines():
        name = line.split("#", 1)[0].rstrip()
        if not name:
            continue
        if not line.startswith(" "):
            suite = name[:-1] if name.endswith(".") else None
            if suite is not None and not suite.split("/")[-1].startswith("DISABLED_"):
                suites.setdefault(suite, [])
            else:
                suite = None
        elif suite is not None and not name.strip().startswith("DISABLED_"):
            suites[suite].append(name.strip())
    return {s: t for s, t in suites.items() if t}


def cmake_text(text):
    return "[==[" + text + "]==]"


def discover(program, working_dir, timeout, environment, test_cost, out_json, out_cmake):
    suites = list_tests(program, working_dir)
    # The interpreter itself, not a launcher in front of it (pyenv's shim costs a second
    # of processor time a start).
    python = sys.executable or "python3"
    timeout = int(timeout)
    with open(out_json, "w", encoding="utf-8") as f:
        json.dump({"program": program, "timeout": timeout, "suites": suites}, f, indent=1)
    script = os.path.abspath(__file__)
    lines = []
    for suite, tests in suites.items():
        # A hang is caught per test by the run itself (timeout); ctest's own limit is the
        # backstop for the whole entry, with room for each test run once more alone.
        entry_timeout = timeout * (len(tests) + 1) + SUITE_SLACK_SECONDS
        lines.append(f"add_test({cmake_text(suite)} {cmake_text(python)} {cmake_text(script)} run "
                     f"{cmake_text(out_json)} {cmake_text(suite)})")
        lines.append(f"set_tests_properties({cmake_text(suite)} PROPERTIES WORKING_DIRECTORY "
                     f"{cmake_text(working_dir)} ENVIRONMENT {cmake_text(environment)} TIMEOUT {entry_timeout} SKIP_RETURN_CODE {SKIP_RETURN_CODE} "
                     f"COST {len(tests) * float(test_cost):g})")
    tmp = out_cmake + ".new"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    os.replace(tmp, out_cmake)


# gtest's lines; a test's own output may leave a line unfinished, so they are searched for
# anywhere in a line.
RUN_RE = re.compile(rb"\[ RUN      \] (\S+)")
END_RE = re.compile(rb"\[ {7}OK \] (\S+) \((\d+) ms\)|\[  FAILED  \] ([^\s,]+)(?:,.*)? \((\d+) ms\)"
                    rb"|\[  SKIPPED \] (\S+) \((\d+) ms\)")


def how_it_ended(returncode, timeout):
    if returncode is None:
        return f"was stopped, {timeout} s without a test's result"
    if returncode < 0:
        try:
            import signal
            return f"was ended by signal {-returncode} ({signal.Signals(-returncode).name})"
        except ValueError:
            return f"was ended by signal {-returncode}"
    return f"exited with {returncode}"


def run_program(program, gtest_filter, timeout, results):
    """Runs the program on the filter, passing its output through; fills results with
    {test: (verdict, ms)}. Returns (returncode or None when stopped, test without result or
    None, whether it was stopped for taking too long)."""
    out = sys.stdout.buffer
    proc = subprocess.Popen([program, f"--gtest_filter={gtest_filter}"], stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
    selector = selectors.DefaultSelector()
    selector.register(proc.stdout, selectors.EVENT_READ)
    running = None
    last_progress = time.monotonic()
    stopped = False
    ended_at = None
    pending = b""
    while True:
        left = timeout - (time.monotonic() - last_progress)
        if left <= 0:
            stopped = True
            proc.kill()
            break
        if not selector.select(timeout=min(left, 1.0)):
            # A program it started may still hold the output open after it ended.
            if proc.poll() is not None:
                if ended_at is None:
                    ended_at = time.monotonic()
                elif time.monotonic() - ended_at > 5:
                    break
            continue
        chunk = os.read(proc.stdout.fileno(), 65536)
        if not chunk:
            break
        out.write(chunk)
        out.flush()
        pending += chunk
        *lines, pending = pending.split(b"\n")
        for line in lines:
            started = RUN_RE.search(line)
            if started:
                running = started.group(1).decode(errors="replace")
                last_progress = time.monotonic()
                continue
            ended = END_RE.search(line)
            if ended:
                if ended.group(1):
                    verdict, name, ms = "passed", ended.group(1), ended.group(2)
                elif ended.group(3):
                    verdict, name, ms = "failed", ended.group(3), ended.group(4)
                else:
                    verdict, name, ms = "skipped", ended.group(5), ended.group(6)
                name = name.decode(errors="replace")
                results.setdefault(name, (verdict, int(ms)))
                if name == running:
                    running = None
                last_progress = time.monotonic()
    selector.close()
    try:
        returncode = proc.wait(timeout=30)
    except subprocess.TimeoutExpired:
        proc.kill()
        returncode = proc.wait()
    proc.stdout.close()
    if stopped:
        out.write(f"\n*** no progress in {timeout} s: the process was stopped"
                  f"{' during ' + running if running else ''}\n".encode())
        returncode = None
    return returncode, running, stopped


def accounted_for(returncode, tests, results):
    """Whether the process ended as gtest ends when every test ran to its result."""
    if any(t not in results for t in tests):
        return False
    failed = any(results[t][0] == "failed" for t in tests)
    return returncode == (1 if failed else 0)


def run(suites_json, suite):
    with open(suites_json, encoding="utf-8") as f:
        info = json.load(f)
    program, timeout = info["program"], info["timeout"]
    tests = [f"{suite}.{t}" for t in info["suites"][suite]]
    results = {}
    returncode, running, stopped = run_program(program, f"{suite}.*", timeout, results)
    notes = {}
    if not accounted_for(returncode, tests, results):
        without = [t for t in tests if t not in results]
        # When every test gave its result and the process still ended badly (a leak found
        # at exit, a crash in a destructor), each test alone shows which one it is.
        again = without or tests
        print(f"\n*** {suite}: the suite's process {how_it_ended(returncode, timeout)}"
              f"{' during ' + running if running else ''}; "
              f"{len(again)} of its {len(tests)} tests run again, each in a process of its own", flush=True)
        for test in again:
            print(f"\n*** alone: {test}", flush=True)
            alone = {}
            code, _, _ = run_program(program, test, timeout, alone)
            if test in alone and accounted_for(code, [test], alone):
                results[test] = alone[test]
            else:
                verdict = alone.get(test, ("no result", 0))
                results[test] = ("failed", verdict[1])
                notes[test] = f"{verdict[0]}, and its process {how_it_ended(code, timeout)}"
        if not without and all(results[t][0] != "failed" for t in tests):
            # No test fails alone: the fault comes of tests sharing the process.
            notes[suite] = f"the suite's process {how_it_ended(returncode, timeout)}; no test alone does"
    counts = {v: sum(1 for t in tests if results[t][0] == v) for v in ("passed", "skipped", "failed")}
    failed = [t for t in tests if results[t][0] == "failed"]
    print(f"\n{RESULT_LINE} {suite} tests={len(tests)} passed={counts['passed']} "
          f"skipped={counts['skipped']} failed={counts['failed']}")
    for test in failed:
        print(f"{RESULT_LINE} FAILED {test}{' (' + notes[test] + ')' if test in notes else ''}")
    if suite in notes:
        print(f"{RESULT_LINE} FAILED {suite} ({notes[suite]})")
        return 1
    if failed:
        return 1
    return SKIP_RETURN_CODE if counts["skipped"] == len(tests) else 0


SUMMARY_RE = re.compile(rf"^{RESULT_LINE} \S+ tests=(\d+) passed=(\d+) skipped=(\d+) failed=(\d+)$")
TIME_RE = re.compile(r"\[ {7}OK \] (\S+) \((\d+) ms\)")


def summary(last_test_log, slowest=5):
    totals = [0, 0, 0, 0]
    entries = 0
    times = []
    skipped = []
    with open(last_test_log, encoding="utf-8", errors="replace") as f:
        for line in f:
            counted = SUMMARY_RE.match(line.rstrip("\n"))
            if counted:
                entries += 1
                totals = [a + int(b) for a, b in zip(totals, counted.groups())]
                continue
            timed = TIME_RE.search(line)
            if timed:
                times.append((int(timed.group(2)), timed.group(1)))
            elif "[  SKIPPED ]" in line and " ms)" in line:
                skipped.append(line.split("]", 1)[1].split(" (")[0].strip())
    if not entries:
        return 0
    print(f"{totals[0]} tests in the {entries} suites' entries: {totals[1]} passed, "
          f"{totals[2]} skipped, {totals[3]} failed")
    for name in sorted(set(skipped)):
        print(f"  skipped: {name}")
    times.sort(reverse=True)
    if times:
        print("Slowest tests: " + ", ".join(f"{name} {ms / 1000:.1f} s" for ms, name in times[:slowest]))
    return 0


def main(argv):
    if len(argv) == 9 and argv[1] == "discover":
        discover(*argv[2:])
        return 0
    if len(argv) == 4 and argv[1] == "run":
        return run(argv[2], argv[3])
    if len(argv) == 3 and argv[1] == "summary":
        return summary(argv[2])
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
