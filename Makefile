# Build and test entry points. `make test` is what CI runs.
NPROC := $(shell nproc)
CMAKE_GEN := -G Ninja
# Its own folder: one configured with g++ before cannot switch compilers in place.
ASAN_DIR := build/clang-asan
FAST_DIR := build/fast
BENCH_DIR := build/release
FUZZ_SECONDS ?= 60

# Every test should take under 10 s in this build, and the run reports each that does not; a busy
# machine stretches a few, so the run fails only above TEST_CEILING, and a test is stopped as hung at
# TEST_TIMEOUT.
TEST_CEILING := 20
TEST_TIMEOUT := 30

# One clang build under ASan and UBSan serves the tests and the fuzz targets: every object carries the
# fuzzer's coverage, and the fuzz targets link from the same libraries. Line tables are all the debug
# information the sanitizers' reports need, and cost far less to compile and link than full -g.
ASAN_CONFIGURE := cmake -S . -B $(ASAN_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	-DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -gline-tables-only -DNDEBUG" \
	-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -gline-tables-only -DNDEBUG" \
	-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DKAM_SANITIZE=ON -DKAM_FUZZ=ON -DKAM_WERROR=ON -DKAM_BUILD_BENCH=OFF \
	-DKAM_TEST_TIMEOUT=$(TEST_TIMEOUT)
# Leak detection stays on; only Mesa's own allocations are suppressed (scripts/lsan-mesa.supp says why).
SANITIZER_ENV := ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan-mesa.supp \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

# A second clang build under ThreadSanitizer that holds only the thread suites (tests/thread_suites.cmake)
# and the libraries they need.
TSAN_DIR := build/clang-tsan
TSAN_CONFIGURE := cmake -S . -B $(TSAN_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	-DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -gline-tables-only -DNDEBUG" \
	-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -gline-tables-only -DNDEBUG" \
	-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DKAM_TSAN=ON -DKAM_WERROR=ON -DKAM_BUILD_BENCH=OFF \
	-DKAM_TEST_TIMEOUT=$(TEST_TIMEOUT)
TSAN_ENV := TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

.PHONY: deps test format-check asan-configure asan-build asan-layers asan-ctest asan-fuzz test-long test-fast tsan tsan-build tsan-run bench bench-compile fuzz run clean

deps:
	bash scripts/install-deps

# Checks the layout (scripts/check-format), builds once, runs every test under the sanitizers, then each fuzz target for 30 s, then the thread
# suites under ThreadSanitizer (`make tsan`). scripts/run-ctest lists the ten slowest tests, reports
# those over 10 s and fails the run when one took over TEST_CEILING. Each step is a target of its own, so that
# scripts/ci-time can time them.
test: deps
	$(MAKE) --no-print-directory format-check
	$(MAKE) --no-print-directory asan-build
	$(MAKE) --no-print-directory asan-layers
	$(MAKE) --no-print-directory asan-ctest
	$(MAKE) --no-print-directory asan-fuzz
	$(MAKE) --no-print-directory tsan

# Every tracked C++ file laid out as .clang-format says (scripts/check-format --fix rewrites them).
format-check:
	bash scripts/check-format

asan-build: asan-configure
	cmake --build $(ASAN_DIR) -j $(NPROC)

asan-configure:
	$(ASAN_CONFIGURE)

asan-layers:
	bash scripts/check-layers $(ASAN_DIR)

# ctest runs NPROC tests at once, a core each, so a test's case table runs on one worker: four each
# would put four threads on every core and stretch the single-threaded tests beside them.
TEST_THREADS ?= 1
asan-ctest:
	KAM_TEST_THREADS=$(TEST_THREADS) KAM_TEST_FAIL_ABOVE=$(TEST_CEILING) $(SANITIZER_ENV) bash scripts/run-ctest $(ASAN_DIR) --output-on-failure -j $(NPROC)

asan-fuzz:
	bash scripts/run-fuzz $(ASAN_DIR) 30

# The thread suites under ThreadSanitizer, in their own build folder.
tsan: deps
	$(MAKE) --no-print-directory tsan-build
	$(MAKE) --no-print-directory tsan-run

tsan-build:
	$(TSAN_CONFIGURE)
	cmake --build $(TSAN_DIR) -j $(NPROC) --target thread_tests

tsan-run:
	KAM_TEST_FAIL_ABOVE=$(TEST_CEILING) $(TSAN_ENV) bash scripts/run-ctest $(TSAN_DIR) -L threads --output-on-failure -j $(NPROC)

# The seeded case sets of the slow tests at full size (KAM_TEST_LONG=1; `make test` runs a fixed
# sample of each), in the `make test` build, each test given an hour (`make test` sets TEST_TIMEOUT back).
test-long: deps
	$(ASAN_CONFIGURE) -DKAM_TEST_TIMEOUT=3600
	cmake --build $(ASAN_DIR) -j $(NPROC)
	cd $(ASAN_DIR) && $(SANITIZER_ENV) KAM_TEST_LONG=1 ctest --output-on-failure -j $(NPROC)

# The g++ build without sanitizers, the one `make run` uses, and its tests: CI builds clang alone (the
# README gives the g++ tree's cost on two cores), so this runs before each merge beside `make test`.
test-fast: deps
	cmake -S . -B $(FAST_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(FAST_DIR) -j $(NPROC)
	cd $(FAST_DIR) && ctest --output-on-failure -j $(NPROC)

bench: deps
	cmake -S . -B $(BENCH_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DKAM_BUILD_TESTS=OFF
	cmake --build $(BENCH_DIR) -j $(NPROC)
	@for b in $$(find $(BENCH_DIR)/bench -name '*_bench' -type f -perm -u+x | sort); do echo "== $$b"; $$b --benchmark_repetitions=5 --benchmark_report_aggregates_only=true || exit 1; done

# The benchmarks compiled, not run, against the sanitizer build's libraries: about a minute on 2 cores,
# so that CI keeps them building.
bench-compile: deps
	$(ASAN_CONFIGURE) -DKAM_BUILD_BENCH=ON
	cmake --build $(ASAN_DIR) -j $(NPROC) --target bench_programs

# The fuzz targets of the sanitizer build (the same folder as `make test`), each run for FUZZ_SECONDS.
fuzz: deps
	$(ASAN_CONFIGURE)
	cmake --build $(ASAN_DIR) -j $(NPROC) --target fuzz_targets
	bash scripts/run-fuzz $(ASAN_DIR) $(FUZZ_SECONDS)

# The headless host on the examples: a tour of the host on scene.json (build/run), then the main job on
# panels.json with both plug-ins (build/run-model): blends, a matching, two analyses, pictures, the
# document saved and opened, the page.
RUN_DIR := build/run
MODEL_RUN_DIR := build/run-model
run: deps
	cmake -S . -B $(FAST_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(FAST_DIR) -j $(NPROC) --target kamhost KAM_Plyra KAM_Rhino_WebGL
	rm -rf $(RUN_DIR) $(MODEL_RUN_DIR)
	$(FAST_DIR)/platform/rhino/host/kamhost --strict --plugin $(FAST_DIR)/Rhino_ModelingPlugIn/libKAM_Plyra.so \
		--run-dir $(RUN_DIR) examples/demo.kam examples/plugin.kam
	@echo "run folder: $(RUN_DIR) (transcript.jsonl, doc.json, events.json, menus.json, toolbars.json, demo.k3dm)"
	$(FAST_DIR)/platform/rhino/host/kamhost --strict --plugin $(FAST_DIR)/Rhino_ModelingPlugIn/libKAM_Plyra.so \
		--plugin $(FAST_DIR)/Rhino_WebGLPlugIn/libKAM_Rhino_WebGL.so --run-dir $(MODEL_RUN_DIR) \
		examples/modelling.kam examples/analysis.kam examples/webgl.kam
	@echo "main job's run folder: $(MODEL_RUN_DIR) (the Perspective view in before.png, after.png and reopened.png;"
	@echo "  model.k3dm; the page file://$(CURDIR)/$(MODEL_RUN_DIR)/page.html, for a browser; the mail in outbox/0001.eml)"

clean:
	rm -rf build
