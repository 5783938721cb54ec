# The two commands of the README:
#   make demo    set up, build, and run the installer on the demo machine
#   make check   set up, build, and run every test (plain, then under
#                AddressSanitizer + UndefinedBehaviorSanitizer, then the
#                threaded tests under ThreadSanitizer)
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD ?= build
BUILD_ASAN ?= build-asan
BUILD_TSAN ?= build-tsan
CMAKE_FLAGS ?=
# The builds of make check treat warnings as errors (the code is at zero).
CHECK_FLAGS := -DZEL_WERROR=ON
# A test that hangs fails after this many seconds instead of holding up the
# whole run (the sanitizer builds run several times slower).
TEST_TIMEOUT ?= 300

.PHONY: all deps build demo check check-plain check-asan check-tsan bench clean

all: build

deps:
	@bash scripts/deps.sh

build: deps
	cmake -S . -B $(BUILD) $(CHECK_FLAGS) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

demo: build
	@bash scripts/demo.sh $(BUILD)

check: check-plain check-asan check-tsan

check-plain: build
	cd $(BUILD) && ctest --output-on-failure --timeout $(TEST_TIMEOUT) -j $(JOBS)

check-asan: deps
	cmake -S . -B $(BUILD_ASAN) -DZEL_SANITIZE=ON -DZEL_BENCH=OFF -DZEL_DEMO_MACHINE=$(abspath $(BUILD_ASAN))/demo/machine $(CHECK_FLAGS) $(CMAKE_FLAGS)
	cmake --build $(BUILD_ASAN) -j $(JOBS)
	cd $(BUILD_ASAN) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure --timeout $(TEST_TIMEOUT) -j $(JOBS)

check-tsan: deps
	cmake -S . -B $(BUILD_TSAN) -DZEL_TSAN=ON -DZEL_BENCH=OFF -DZEL_DEMO_MACHINE=$(abspath $(BUILD_TSAN))/demo/machine $(CHECK_FLAGS) $(CMAKE_FLAGS)
	cmake --build $(BUILD_TSAN) -j $(JOBS)
	cd $(BUILD_TSAN) && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure --timeout $(TEST_TIMEOUT) -L threads -j $(JOBS)

bench: build
	@bash scripts/bench.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(BUILD_ASAN) $(BUILD_TSAN)
