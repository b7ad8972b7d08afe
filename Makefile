# Build and test entry points. `make test` is what CI runs.
NPROC := $(shell nproc)
CMAKE_GEN := -G Ninja
ASAN_DIR := build/asan
FAST_DIR := build/fast
BENCH_DIR := build/release
FUZZ_DIR := build/fuzz
FUZZ_SECONDS ?= 60

.PHONY: deps test test-fast bench fuzz clean

deps:
	bash scripts/install-deps

# One optimised build with debug info under ASan and UBSan; benchmarks are compiled, not run.
test: deps
	cmake -S . -B $(ASAN_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAM_SANITIZE=ON -DKAM_WERROR=ON
	cmake --build $(ASAN_DIR) -j $(NPROC)
	cd $(ASAN_DIR) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
		ctest --output-on-failure -j $(NPROC)
	$(MAKE) fuzz FUZZ_SECONDS=30

test-fast:
	cmake -S . -B $(FAST_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(FAST_DIR) -j $(NPROC)
	cd $(FAST_DIR) && ctest --output-on-failure -j $(NPROC)

bench: deps
	cmake -S . -B $(BENCH_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DKAM_BUILD_TESTS=OFF
	cmake --build $(BENCH_DIR) -j $(NPROC)
	@for b in $$(find $(BENCH_DIR)/bench -name '*_bench' -type f -perm -u+x | sort); do echo "== $$b"; $$b --benchmark_repetitions=5 --benchmark_report_aggregates_only=true || exit 1; done

# The fuzz targets, built with clang in their own folder, each run for FUZZ_SECONDS.
fuzz: deps
	cmake -S . -B $(FUZZ_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
		-DCMAKE_CXX_COMPILER=clang++ -DKAM_FUZZ=ON
	cmake --build $(FUZZ_DIR) -j $(NPROC)
	bash scripts/run-fuzz $(FUZZ_DIR) $(FUZZ_SECONDS)

clean:
	rm -rf build
