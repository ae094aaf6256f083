# Thin wrappers around CMake; `cmake -S . -B build && cmake --build build && ctest --test-dir build` works as well.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
JOBS  ?= $(shell nproc)
CMAKE_FLAGS ?=
ifdef CI
CMAKE_FLAGS += -DSERIAKTAR_WERROR=ON
endif

# Any AddressSanitizer, LeakSanitizer or UndefinedBehaviorSanitizer report fails the run. Leaks inside
# Qt's and fontconfig's own caches are suppressed by library name; none of ours are.
SANITIZER_ENV = ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1 \
  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizer/lsan.supp:print_suppressions=0 \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

.PHONY: setup build test test-plain test-sanitize demo clean

setup:
	@scripts/setup

build: setup
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

# The whole suite twice: as built, then under the sanitizers.
test: test-plain test-sanitize

test-plain: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The benchmarks are left out: nothing runs them here. Warnings are the plain pass's business: GCC's
# flow warnings misfire on instrumented code (its manual advises against -Werror with sanitizers).
# Test discovery runs the test programs at build time, so the build needs the sanitizer settings too.
test-sanitize: setup
	cmake -S . -B $(SANITIZE_BUILD) $(filter-out -DSERIAKTAR_WERROR=ON,$(CMAKE_FLAGS)) \
	  -DSERIAKTAR_WERROR=OFF -DSERIAKTAR_SANITIZE=ON -DSERIAKTAR_BENCH=OFF
	$(SANITIZER_ENV) cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	$(SANITIZER_ENV) ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS)

# Two windows side by side on a virtual cable, each with a working folder of its own.
demo: build
	BUILD=$(BUILD) scripts/demo

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD)
