# The two commands of the README:
#   make demo    set up, build, and run the installer on the demo machine
#   make check   set up, build, and run every test (plain, then under
#                AddressSanitizer + UndefinedBehaviorSanitizer, then the
#                threaded tests under ThreadSanitizer)
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD ?= build
CMAKE_FLAGS ?=

.PHONY: all deps build demo check check-plain check-asan check-tsan bench clean

all: build

deps:
	@bash scripts/deps.sh

build: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

demo: build
	@bash scripts/demo.sh $(BUILD)

check: check-plain check-asan check-tsan

check-plain: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

check-asan: deps
	cmake -S . -B build-asan -DZEL_SANITIZE=ON -DZEL_BENCH=OFF -DZEL_DEMO_MACHINE=$(CURDIR)/build-asan/demo/machine
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j $(JOBS)

check-tsan: deps
	cmake -S . -B build-tsan -DZEL_TSAN=ON -DZEL_BENCH=OFF -DZEL_DEMO_MACHINE=$(CURDIR)/build-tsan/demo/machine
	cmake --build build-tsan -j $(JOBS)
	cd build-tsan && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -L threads -j $(JOBS)

bench: build
	@bash scripts/bench.sh $(BUILD)

clean:
	rm -rf build build-asan build-tsan
