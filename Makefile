# The two commands of the README: `make run` starts the game, `make test` runs every test.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: deps configure build run editor test bench assets check clean

deps:
	@scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@$(BUILD)/Quarx

editor: build
	@$(BUILD)/QxTools

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b; done

# Redraws the embedded pictures; the outputs are committed.
assets: build
	@$(BUILD)/assets/qxartwork assets/images

clean:
	@rm -rf $(BUILD)
