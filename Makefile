# The two commands of the README:
#   make demo    set up, build, and run the installer on the demo machine
#   make check   set up, build, and run every test (plain, then under
#                AddressSanitizer + UndefinedBehaviorSanitizer, then the
#                threaded tests under ThreadSanitizer, then each fuzz
#                harness briefly)
#   make fuzz    build the fuzz harnesses and run each for FUZZ_SECONDS
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD ?= build
BUILD_ASAN ?= build-asan
BUILD_TSAN ?= build-tsan
BUILD_FUZZ ?= build-fuzz
# make fuzz runs each harness this long; make check runs each on
# FUZZ_CHECK_RUNS inputs made from a fixed seed (the same inputs on every
# machine, enough to catch a new crash on the seeds' neighbours), with
# FUZZ_CHECK_SECONDS as a backstop only.
FUZZ_SECONDS ?= 300
FUZZ_CHECK_RUNS ?= 50000
FUZZ_CHECK_SECONDS ?= 900
CMAKE_FLAGS ?=
# The builds of make check treat warnings as errors (the code is at zero).
CHECK_FLAGS := -DZEL_WERROR=ON
# A test that hangs fails after this many seconds instead of holding up the
# whole run (the sanitizer builds run several times slower).
TEST_TIMEOUT ?= 300

.PHONY: all deps build demo check check-plain check-asan check-tsan check-fuzz fuzz fuzz-build bench clean

all: build

deps:
	@bash scripts/deps.sh

build: deps
	cmake -S . -B $(BUILD) $(CHECK_FLAGS) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

# The demo's build is read by a newcomer: no "Entering directory" lines
# from the makes that the build runs inside this one.
demo: export GNUMAKEFLAGS = --no-print-directory
demo: build
	@bash scripts/demo.sh $(BUILD)

check: check-plain check-asan check-tsan check-fuzz

check-plain: build
	cd $(BUILD) && ctest --output-on-failure --timeout $(TEST_TIMEOUT) -j $(JOBS)

check-asan: deps
	cmake -S . -B $(BUILD_ASAN) -DZEL_SANITIZE=ON -DZEL_BENCH=OFF -DZEL_DEMO_MACHINE=$(abspath $(BUILD_ASAN))/demo/machine $(CHECK_FLAGS) $(CMAKE_FLAGS)
	cmake --build $(BUILD_ASAN) -j $(JOBS)
	cd $(BUILD_ASAN) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure --timeout $(TEST_TIMEOUT) -j $(JOBS)

check-tsan: deps
	cmake -S . -B $(BUILD_TSAN) -DZEL_TSAN=ON -DZEL_BENCH=OFF -DZEL_DEMO_MACHINE=$(abspath $(BUILD_TSAN))/demo/machine $(CHECK_FLAGS) $(CMAKE_FLAGS)
	cmake --build $(BUILD_TSAN) -j $(JOBS)
	cd $(BUILD_TSAN) && TSAN_OPTIONS=halt_on_error=1:suppressions=$(abspath tests/support/tsan.supp) ctest --output-on-failure --timeout $(TEST_TIMEOUT) -L threads -j $(JOBS)

# The fuzz harnesses (tests/fuzz): clang, coverage-instrumented, under
# AddressSanitizer + UndefinedBehaviorSanitizer, in a build folder of their own.
fuzz-build: deps
	CC=clang CXX=clang++ cmake -S . -B $(BUILD_FUZZ) -DZEL_FUZZ=ON -DZEL_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(BUILD_FUZZ) -j $(JOBS) --target fuzz_all

fuzz: fuzz-build
	@bash tests/fuzz/run.sh $(BUILD_FUZZ) $(FUZZ_SECONDS)

check-fuzz: fuzz-build
	@bash tests/fuzz/run.sh $(BUILD_FUZZ) $(FUZZ_CHECK_SECONDS) 1 $(FUZZ_CHECK_RUNS)

bench: build
	@bash scripts/bench.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(BUILD_ASAN) $(BUILD_TSAN) $(BUILD_FUZZ)
