# Two commands for a newcomer: `make run` and `make test`. Both install what is
# missing first (scripts/setup.sh) and build into build/.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local

.PHONY: all setup configure build run test bench fuzz install uninstall clean

all: build

setup:
	@sh scripts/setup.sh

configure: setup
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@cd data && ../$(BUILD)/tome $(ARGS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	@cmake --build $(BUILD) --target benchmarks -j $(JOBS)
	@for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done

# make fuzz: every fuzz target in turn, FUZZ_SECONDS each (default 60).
fuzz: setup
	@cmake -S . -B $(BUILD)-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DTOME_FUZZ=ON >/dev/null
	@cmake --build $(BUILD)-fuzz --target fuzz_targets -j $(JOBS)
	@sh scripts/fuzz.sh $(BUILD)-fuzz

# make install [PREFIX=/usr/local] [DESTDIR=staging directory]: tome and
# tomebind into PREFIX/bin, HELP.DOC into PREFIX/share/tome (where tome
# looks for it beside its bin), the manual pages into PREFIX/share/man/man1.
# make uninstall, with the same PREFIX and DESTDIR, removes exactly those
# (and share/tome once it is empty).
INSTALLED = bin/tome bin/tomebind share/tome/HELP.DOC share/man/man1/tome.1 share/man/man1/tomebind.1

install: build
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

uninstall:
	@for f in $(INSTALLED); do rm -fv "$(DESTDIR)$(PREFIX)/$$f"; done
	@rmdir "$(DESTDIR)$(PREFIX)/share/tome" 2>/dev/null || true

clean:
	rm -rf $(BUILD) $(BUILD)-fuzz
