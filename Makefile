# yrdic: three build trees from the same sources, each a preset of
# CMakePresets.json (cmake --preset NAME, cmake --build --preset NAME,
# ctest --preset NAME do by hand what these targets do):
#   build/linux  native (g++): core, libyrdic.so, the yrdic CLI, unit tests
#   build/win32  i686-w64-mingw32: yrdic.dll, unit tests and Win32 hosts under wine
#   build/win64  x86_64-w64-mingw32: the same for 64-bit hosts, under wine64
#
#   make check   install what is missing, configure, build and run every test
#   make install PREFIX=DIR   the library, its headers and the command, under DIR
#   make demo    show the library at work
#   make dist    the zip packages for Windows host developers, in build/dist/
#   make deb     the Debian package of the tool, the library and the Python module, in build/linux/deb/
#   make sanitize, make fuzz, make bench   the memory checks, the fuzzers, the benchmarks
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)
PRESETS := linux win32 win64
TREES := $(addprefix build/,$(PRESETS))


.PHONY: all deps configure build check install sanitize fuzz demo demo-windows dist deb bench clean

all: build

deps:
	scripts/install-deps

configure:
	@for preset in $(PRESETS); do \
	  cmake --preset $$preset -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) >/dev/null || exit 1; \
	  echo "configured build/$$preset"; \
	done

build: configure
	@for preset in $(PRESETS); do \
	  cmake --build --preset $$preset -j$(JOBS) || exit 1; \
	done

# Every tree's tests run even when an earlier tree fails; the wine tests of
# one tree take turns on its prefix.
check: deps
	@$(MAKE) --no-print-directory build
	@status=0; \
	for preset in $(PRESETS); do \
	  echo "== ctest in build/$$preset"; \
	  ctest --preset $$preset -j$(JOBS) || status=1; \
	done; \
	exit $$status

# libyrdic.so, its headers, pkg-config and CMake package files, the yrdic
# command and its man page under PREFIX (and DESTDIR, when set).
PREFIX ?= /usr/local
install:
	@cmake --preset linux -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) >/dev/null
	@cmake --build --preset linux -j$(JOBS)
	cmake --install build/linux --prefix $(PREFIX)

# The native tests under AddressSanitizer and UndefinedBehaviorSanitizer, the
# CLI under valgrind, engines in threads under ThreadSanitizer; each fails on
# any report.
sanitize: deps
	scripts/sanitize-check

# Every libFuzzer target for FUZZ_SECONDS seconds, all at once.
FUZZ_SECONDS ?= 60
fuzz: deps
	scripts/fuzz $(FUZZ_SECONDS)

demo: deps configure
	@cmake --build build/linux -j$(JOBS) --target yrdic_cli >/dev/null
	@cmake --build build/win32 -j$(JOBS) --target c_host >/dev/null
	@echo '$$ build/linux/yrdic --version'
	@build/linux/yrdic --version
	@echo '$$ scripts/wine-run build/win32/c_host.exe'
	@scripts/wine-run build/win32/c_host.exe
	@scripts/demo build/linux/yrdic

# The Win32 demo host under wine: the word under the mouse in a popup, saved
# as a screenshot.
demo-windows: deps configure
	@cmake --build build/win32 -j$(JOBS) --target lookup_demo >/dev/null
	@scripts/demo-windows build/win32

# The packages for Windows host developers: build/dist/yrdic-VERSION-win32.zip
# and -win64.zip, each built with its tree.
dist: deps configure
	@rm -rf build/dist && mkdir -p build/dist
	@for tree in build/win32 build/win64; do \
	  cmake --build $$tree -j$(JOBS) --target dist >/dev/null || exit 1; \
	  cp $$tree/dist/*.zip build/dist/; \
	done
	@ls -l build/dist

# The Debian package (CPack): yrdic, libyrdic.so with its soname, the
# headers, pkg-config and CMake files, the man page, bash and zsh
# completions, the systemd unit of yrdic serve and the Python module; lintian
# checks it.
deb: deps
	@cmake --preset linux -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) >/dev/null
	@cmake --build --preset linux -j$(JOBS)
	@rm -rf build/linux/deb && cd build/linux && cpack -G DEB -B deb >/dev/null
	@ls build/linux/deb/*.deb
	lintian --fail-on error build/linux/deb/*.deb

# Benchmarks on a generated 150 MB dictionary; prints ratios measured in one run.
bench: deps
	bench/run.sh

# The wine prefixes in build/wine/ stay: they hold no build output and take
# half a minute each to make again (rm -rf build removes everything).
clean:
	rm -rf $(TREES)
