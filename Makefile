# The two commands of the README: `make run` and `make test`.
# Both install what is missing (tools/install-deps), configure, build and do their job.
#   SANITIZE=1   build with AddressSanitizer and UndefinedBehaviorSanitizer (CI does)
#   JOBS=N       parallel build jobs (default: all cores)
#   EXTRA_TARGETS=...  targets built beside the default ones (CI: benchmarks)

JOBS     ?= $(shell nproc)
SANITIZE ?= 0
ifeq ($(SANITIZE),1)
BUILD    ?= build-asan
CMAKE_FLAGS += -DVESSARO_SANITIZE=ON
else
BUILD    ?= build
endif

.PHONY: all deps configure build run test fuzz fuzz-build bench clean

all: build

deps:
	@tools/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) >/dev/null

# EXTRA_TARGETS: built beside the default ones (CI adds the benchmarks, to keep them building).
EXTRA_TARGETS ?=
build: configure
	@cmake --build $(BUILD) -j $(JOBS) $(if $(EXTRA_TARGETS),--target all $(EXTRA_TARGETS))

# ctest counts its entries, one a suite; the last lines count the tests inside them.
test: build
	@cd $(BUILD) && status=0; ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS) --timeout 300 || status=$$?; \
	  python3 $(CURDIR)/cmake/test-suites.py summary Testing/Temporary/LastTest.log; exit $$status

# With a display the program starts on the sample; without one the sample goes the
# windowless road instead (there is nothing to show a window on). Only the program and
# the converter are built: the tests, fuzz drivers and demos wait for `make test`.
run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target vessaro vessaro-batch
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  exec $(BUILD)/app/vessaro samples/przedmiar.pdf; \
	else \
	  echo "No display (DISPLAY and WAYLAND_DISPLAY are unset): converting the sample without windows."; \
	  tools/run-sample $(BUILD); \
	fi

# Real libFuzzer runs (clang): FUZZ_SECONDS per target, FUZZ_TIMEOUT seconds at most per
# input (libFuzzer's own 1,200 never fires in a short run, so a hang would pass): an input
# above it fails the run. Inputs slower than FUZZ_SLOW seconds are reported as they come.
# import_wte runs without length control: it would hold its inputs near the seeds' sizes
# for a whole run, far below a real estimate's rows.
FUZZ_SECONDS ?= 60
FUZZ_TIMEOUT ?= 25
FUZZ_SLOW    ?= 2
# Only the fuzz programs and the libraries they link: CI builds this much so that a
# compiler the fuzzing needs cannot fall behind unnoticed.
fuzz-build: deps
	@CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DVESSARO_FUZZ=ON -DVESSARO_SANITIZE=ON >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target fuzzers

fuzz: fuzz-build
	@for f in build-fuzz/fuzz/*_fuzzer; do \
	  name=$$(basename $$f _fuzzer); mkdir -p build-fuzz/corpus-$$name; \
	  length=; [ $$name = import_wte ] && length=-len_control=0; \
	  $$f -max_total_time=$(FUZZ_SECONDS) -timeout=$(FUZZ_TIMEOUT) -report_slow_units=$(FUZZ_SLOW) $$length \
	    build-fuzz/corpus-$$name fuzz/corpus/$$name || exit 1; \
	done

# Benchmarks want an optimised build without sanitizers. Every one runs, a failing one
# too; the run fails at the end if any did. Their target lines: make bench | grep '^target:'
bench: configure
	@cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	@failed=; for b in $(BUILD)/bench/*_bench; do \
	  echo "== $$(basename $$b)"; $$b || failed="$$failed $$(basename $$b)"; \
	done; \
	if [ -n "$$failed" ]; then echo "benchmarks failed:$$failed"; exit 1; fi

clean:
	rm -rf build build-asan build-fuzz
