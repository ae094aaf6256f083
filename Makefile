# Thin wrappers around CMake; `cmake -S . -B build && cmake --build build && ctest --test-dir build` works as well.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
FUZZ_SECONDS ?= 40
FAST_FUZZ_SECONDS ?= 20
JOBS  ?= $(shell nproc)
CMAKE_FLAGS ?=
ifdef CI
CMAKE_FLAGS += -DSERIAKTAR_WERROR=ON
endif

# Any AddressSanitizer, LeakSanitizer or UndefinedBehaviorSanitizer report fails the run. Leaks inside
# Qt's and fontconfig's own caches are suppressed by library name; none of ours are.
SANITIZER_ENV = ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1 \
  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizer/lsan.supp:print_suppressions=0 \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

.PHONY: setup build test test-plain sanitize-configure sanitize-build test-sanitize fuzz-build fuzz fuzz-seeds demo package \
  package-check package-install-check clean

setup:
	@scripts/setup

build: setup
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

# The whole suite as built, then again under the sanitizers but for its soaks, a short fuzz run of
# the sanitizers' build, then the installed program and its Debian package.
test: test-plain test-sanitize fuzz package-check

test-plain: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# One build under AddressSanitizer and UndefinedBehaviorSanitizer serves both the suite and the fuzz
# programs: clang's, which libFuzzer needs and which compiles instrumented code far faster than GCC,
# with the fuzzers' coverage hooks in every source; the plain pass is GCC's. A report's stack needs
# no more than the line tables (-g1). The benchmarks are left out: nothing runs them here. Warnings
# are the plain pass's business: flow warnings misfire on instrumented code.
# Test discovery runs the test programs at build time, so the build needs the sanitizer settings too.
sanitize-configure: setup
	cmake -S . -B $(SANITIZE_BUILD) $(filter-out -DSERIAKTAR_WERROR=ON,$(CMAKE_FLAGS)) \
	  -DCMAKE_CXX_COMPILER=clang++ -DSERIAKTAR_WERROR=OFF -DSERIAKTAR_SANITIZE=ON -DSERIAKTAR_FUZZ=ON \
	  -DSERIAKTAR_BENCH=OFF -DBUILD_TESTING=ON \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"

sanitize-build: sanitize-configure
	$(SANITIZER_ENV) cmake --build $(SANITIZE_BUILD) -j $(JOBS)

# The soaks (tests/CMakeLists.txt) run in the plain pass alone.
test-sanitize: sanitize-build
	$(SANITIZER_ENV) ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS) --label-exclude soak

# The Debian package, in the build folder: seriaktar_VERSION-1_ARCH.deb.
package: build
	cd $(BUILD) && cpack -G DEB

# Installs into a temporary prefix, validates what landed, builds the package, runs lintian on it,
# checks its contents and control data and runs the program unpacked from it. Installs nothing.
package-check: build
	BUILD=$(BUILD) scripts/check-package

# Installs the package for real with dpkg, runs it and purges it: on request only.
package-install-check: package
	BUILD=$(BUILD) scripts/install-package

# Two windows side by side on a virtual cable, each with a working folder of its own.
demo: build
	BUILD=$(BUILD) scripts/demo

# libFuzzer, in the sanitizers' build; on its own it builds only the fuzz programs there (after
# test-sanitize they are built already). The tests are configured because the fuzz target shares the
# fault tests' folder watcher.
fuzz-build: sanitize-configure
	cmake --build $(SANITIZE_BUILD) -j $(JOBS) --target exchange_fuzz record_fuzz_seeds fast_fuzz fast_program_fuzz

# Fuzzes the exchange for FUZZ_SECONDS, from the committed seeds, the fast-mode engine for
# FAST_FUZZ_SECONDS from its seeds (files of compressed data, good and hostile), and the program's end
# in the fast mode for FAST_FUZZ_SECONDS from its seeds; what they find new goes to the build folder's
# corpora. Paths are absolute because the program's targets
# change their current directory.
fuzz: fuzz-build
	mkdir -p $(CURDIR)/$(SANITIZE_BUILD)/corpus $(CURDIR)/$(SANITIZE_BUILD)/fast-corpus $(CURDIR)/$(SANITIZE_BUILD)/fast-program-corpus
	$(SANITIZER_ENV) $(SANITIZE_BUILD)/fuzz/exchange_fuzz -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	  -artifact_prefix=$(CURDIR)/$(SANITIZE_BUILD)/ $(CURDIR)/$(SANITIZE_BUILD)/corpus $(CURDIR)/fuzz/seeds
	$(SANITIZER_ENV) $(SANITIZE_BUILD)/fuzz/fast_fuzz -max_total_time=$(FAST_FUZZ_SECONDS) -print_final_stats=1 \
	  -artifact_prefix=$(CURDIR)/$(SANITIZE_BUILD)/fast- $(CURDIR)/$(SANITIZE_BUILD)/fast-corpus $(CURDIR)/fuzz/fast-seeds
	$(SANITIZER_ENV) $(SANITIZE_BUILD)/fuzz/fast_program_fuzz -max_total_time=$(FAST_FUZZ_SECONDS) -print_final_stats=1 \
	  -artifact_prefix=$(CURDIR)/$(SANITIZE_BUILD)/fast-program- $(CURDIR)/$(SANITIZE_BUILD)/fast-program-corpus \
	  $(CURDIR)/fuzz/fast-program-seeds

# Records the seeds anew from a session on the loopback cable.
fuzz-seeds: fuzz-build
	$(SANITIZE_BUILD)/fuzz/record_fuzz_seeds $(CURDIR)/fuzz/seeds

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD)
