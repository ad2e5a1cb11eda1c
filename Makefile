# The two commands of the README, and the longer runs.
.PHONY: deps check-sources demo test test-dev test-gcc test-tsan windows test-windows package-windows icon bench bench-smoke fuzz release dev package screenshots clean

FUZZ_SECONDS ?= 600

deps:
	@scripts/install-deps.sh

dev: deps
	cmake --preset dev
	cmake --build --preset dev

release: deps
	cmake --preset release
	cmake --build --preset release

# Both compilers and every sanitizer, warnings as errors throughout: clang
# with AddressSanitizer and UndefinedBehaviorSanitizer (all tests and the
# short fuzzing runs), GCC in the release build itself (all tests, beside
# the programs the demo, the benchmarks and the package use), and clang with
# ThreadSanitizer (the tests of the programs' threads).
test: check-sources test-dev test-gcc test-tsan

# The layout's rules: each platform's headers and branches in its own
# folders, no test on this machine's serial ports (scripts/check-sources.sh).
check-sources:
	scripts/check-sources.sh

test-dev: dev
	ctest --preset dev

test-gcc: deps
	cmake --preset release
	cmake --build --preset gcc
	ctest --preset gcc

# A report ends the program that makes it; the reports are shown at the end.
test-tsan: deps
	cmake --preset tsan
	cmake --build --preset tsan
	rm -f build/tsan/tsan-report.*
	ctest --preset tsan || { cat build/tsan/tsan-report.* 2>/dev/null; exit 1; }

# The Windows programs, cross-compiled; their tests run under wine, fenced
# off from this machine's own serial ports (scripts/under-wine.sh).
windows:
	scripts/install-deps.sh windows
	cmake --preset windows
	cmake --build --preset windows

# The Windows programs download to the Linux keyboard simulator.
# Then the benchmark of the download under wine, briefly: it starts and ends.
test-windows: windows
	cmake --preset release
	cmake --build --preset release --target tavexdl-kbsim tavexdl-cli windows-vs-linux
	scripts/under-wine.sh build/windows ctest --preset windows
	scripts/under-wine.sh build/windows build/release/bin/windows-vs-linux build/release/bin/tavexdl-cli \
	  build/release/bin/tavexdl-kbsim build/windows/bin/tavexdl-cli.exe --smoke

# The Windows installer (tavexdl-setup.exe) and zip, in build/windows.
package-windows: windows
	scripts/package-windows.sh build/windows

# Draws resources/win32/tavexdl.ico again from resources/tavexdl.svg.
icon:
	scripts/install-deps.sh icon
	scripts/make-icon.sh

demo: release
	scripts/demo.sh build/release

# With the Windows programs: their download under wine beside Linux's.
bench: release windows
	scripts/bench.sh build/release --windows build/windows

# Every benchmark program once, briefly: proves each starts and finishes.
bench-smoke: release
	scripts/bench.sh build/release --smoke

fuzz: dev
	scripts/fuzz.sh build/dev $(FUZZ_SECONDS) fuzz_image
	scripts/fuzz.sh build/dev $(FUZZ_SECONDS) fuzz_receiver

package: release
	scripts/package.sh build/release

# The pictures in docs/: the Qt program's, then tavexdl.exe's under wine.
screenshots: release windows
	scripts/install-deps.sh screenshots
	scripts/screenshots.sh build/release
	scripts/under-wine.sh build/windows scripts/windows-screenshots.sh build/windows build/release/bin/tavexdl-kbsim

clean:
	rm -rf build
