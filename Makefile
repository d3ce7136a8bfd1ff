# make run   builds a release build and runs the game offline on its packaged data
# make test  builds with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test,
#            then a short run of every fuzz target (clang, libFuzzer, in build/fuzz)
# make fuzz  runs every fuzz target for FUZZ_SECONDS seconds each (a minute by default)
# make tsan  builds the tests with ThreadSanitizer (build/tsan) and runs them
# make bench builds a release build of bench/ and prints every side-by-side ratio (min, median
#            and max over paired repetitions) as tables; BENCH_ARGS go to every bench program
#            (e.g. BENCH_ARGS=--benchmark_repetitions=10 for a quicker, rougher run)
.PHONY: run test tsan deps build-release build-test build-fuzz fuzz bench clean

PKGS := build-essential cmake ninja-build pkg-config ca-certificates \
        zlib1g-dev libssl-dev libcurl4-openssl-dev libsqlite3-dev libbullet-dev \
        libglm-dev nlohmann-json3-dev libcpp-httplib-dev libgtest-dev libgmock-dev \
        libbenchmark-dev clang libclang-rt-14-dev rapidjson-dev libpng-dev libjpeg62-turbo-dev
JOBS ?= $(shell nproc)
# A compiler cache speeds up rebuilds where one is installed; nothing needs it.
CCACHE := $(shell command -v ccache 2>/dev/null)
# Paths relative to the checkout, so that checkouts in other folders share it.
export CCACHE_BASEDIR ?= $(CURDIR)
export CCACHE_NOHASHDIR ?= 1
LAUNCHER := $(if $(CCACHE),-DCMAKE_CXX_COMPILER_LAUNCHER=$(CCACHE) -DCMAKE_C_COMPILER_LAUNCHER=$(CCACHE))
ARGS ?=
BENCH_ARGS ?=
FUZZ_SECONDS ?= 60

deps:
	@missing=""; for p in $(PKGS); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  SUDO=""; [ "$$(id -u)" -ne 0 ] && SUDO=sudo; \
	  $$SUDO apt-get update -qq && \
	  $$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $$missing; \
	fi

build-release: deps
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DHEIST_BUILD_TESTS=OFF -DHEIST_BUILD_BENCH=OFF $(LAUNCHER)
	cmake --build build/release --target heist -j $(JOBS)

run: build-release
	./build/release/apps/heist --offline $(ARGS)

build-test: deps
	cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHEIST_SANITIZE=ON $(LAUNCHER)
	cmake --build build/asan -j $(JOBS)

build-fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHEIST_BUILD_FUZZ=ON \
	  -DHEIST_BUILD_TESTS=OFF -DHEIST_BUILD_BENCH=OFF $(LAUNCHER)
	cmake --build build/fuzz -j $(JOBS)

test: build-test build-fuzz
	cd build/asan && ctest --output-on-failure -j $(JOBS)
	cd build/fuzz && ctest --output-on-failure -j $(JOBS)

fuzz: build-fuzz
	cd build/fuzz && HEIST_FUZZ_SECONDS=$(FUZZ_SECONDS) ctest --output-on-failure -L fuzz --timeout $$(( $(FUZZ_SECONDS) + 600 ))

# Races: the same tests under ThreadSanitizer; the suppressions file holds
# documented entries for code outside the project only.
tsan: deps
	cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHEIST_TSAN=ON -DHEIST_BUILD_BENCH=OFF $(LAUNCHER)
	cmake --build build/tsan -j $(JOBS)
	cd build/tsan && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$(CURDIR)/cmake/tsan.supp" \
	  ctest --output-on-failure -j $(JOBS)

bench: deps
	cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DHEIST_BUILD_TESTS=OFF $(LAUNCHER)
	cmake --build build/bench -j $(JOBS)
	bench/run_all.sh build/bench/bench $(BENCH_ARGS)

clean:
	rm -rf build
