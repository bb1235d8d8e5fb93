# Two commands for a newcomer: `make run` and `make test`. Both install what is
# missing first (scripts/setup.sh) and build into build/ (BUILD=DIR another
# directory, relative or absolute; JOBS=N compiles at once, default all CPUs).
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local
# The build directory as an absolute path, for commands run elsewhere.
BUILD_PATH = $(abspath $(BUILD))
# The build shows one progress line (scripts/build.sh); make's directory
# changes are not shown.
MAKEFLAGS += --no-print-directory
export MAKEFLAGS

.PHONY: all setup configure build viewer run test bench fuzz install uninstall clean

all: build

setup:
	@sh scripts/setup.sh

configure: setup
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@bash scripts/build.sh $(BUILD) $(JOBS)

# Only what the viewer needs: tome, tome-open (which tome FILE runs), and
# tomebind for its built-in book.
viewer: configure
	@bash scripts/build.sh $(BUILD) $(JOBS) tome tome-open tomebind

run: viewer
	@cd data && "$(BUILD_PATH)/tome" $(ARGS)

# Passing tests are counted, not listed; failures are shown in full.
test: build
	@bash scripts/run-tests.sh $(BUILD) $(JOBS)

bench: build
	@bash scripts/build.sh $(BUILD) $(JOBS) benchmarks
	@for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done

# make fuzz: every fuzz target in turn, FUZZ_SECONDS each (default 60); with
# FUZZ_PARALLEL=1 all at once. README has the settings for a night.
fuzz: setup
	@cmake -S . -B $(BUILD)-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DTOME_FUZZ=ON >/dev/null
	@bash scripts/build.sh $(BUILD)-fuzz $(JOBS) fuzz_targets
	@sh scripts/fuzz.sh $(BUILD)-fuzz

# make install [PREFIX=/usr/local] [DESTDIR=staging directory]: the
# programs, stripped, into PREFIX/bin, the manual pages into
# PREFIX/share/man/man1, HELP.DOC into PREFIX/share/tome and the book source
# guide into PREFIX/share/doc/tome. Every file installed is recorded, with
# its DESTDIR, in BUILD/installed_files.txt; make uninstall removes exactly
# those files.
install: viewer
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)" --strip
	@awk -v destdir="$(DESTDIR)" 'NF { print destdir $$0 }' $(BUILD)/install_manifest.txt >>$(BUILD)/installed_files.txt

uninstall:
	@sh scripts/uninstall.sh $(BUILD)/installed_files.txt

clean:
	rm -rf $(BUILD) $(BUILD)-fuzz
