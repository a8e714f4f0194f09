# The two commands of the README: `make run` starts the game, `make test` runs every test.
BUILD ?= build
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

.PHONY: deps configure build build-game build-editor build-programs run editor test bench assets \
	install package check clean

deps:
	@scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) >/dev/null

# Everything: programs, tests, benchmarks.
build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Only what `make run` and `make editor` start (the program and its libraries).
build-game: configure
	@cmake --build $(BUILD) -j $(JOBS) --target Quarx

build-editor: configure
	@cmake --build $(BUILD) -j $(JOBS) --target QxTools

build-programs: configure
	@cmake --build $(BUILD) -j $(JOBS) --target Quarx QxTools qxstage qxplay

run: build-game
	@$(BUILD)/Quarx

editor: build-editor
	@$(BUILD)/QxTools

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b; done

# `make install PREFIX=/usr/local DESTDIR=/tmp/stage`: the programs and their data.
install: build-programs
	@DESTDIR=$(DESTDIR) cmake --install $(BUILD) --prefix $(PREFIX)

# The Debian package, into $(BUILD)/ (CPack, installing under /usr).
package: build-programs
	@cd $(BUILD) && cpack -G DEB

# Redraws the embedded pictures and the desktop icons; the outputs are committed.
assets: configure
	@cmake --build $(BUILD) -j $(JOBS) --target qxartwork
	@$(BUILD)/assets/qxartwork assets/images dist/icons

clean:
	@rm -rf $(BUILD)
