# The two commands of the README: `make run` starts the game, `make test` runs every test.
BUILD ?= build
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

.PHONY: deps configure build build-game build-editor build-programs run editor test bench assets \
	install package check clean test-sanitize fuzz fuzz-build fuzz-merge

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

# The whole suite built with AddressSanitizer and UndefinedBehaviorSanitizer in a build folder
# of its own, at -O1 with line tables only and without the benchmarks, which halves its build
# time. End-to-end polls get QX_TIMEOUT_SCALE times their usual limits, and the game's exit
# may take QX_EXIT_LIMIT_MS, since the leak check runs when the process ends. The source
# checks and the install and package tests (which run the programs as another user, with a
# clean environment) are left to the normal suite: they test the tree, not the code's memory.
SANITIZE_BUILD ?= build-sanitize
INSTRUMENTED_OPTIONS = -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG"
SANITIZE_ENV = ASAN_OPTIONS=abort_on_error=0:detect_stack_use_after_return=0 \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	QX_TIMEOUT_SCALE=4 QX_EXIT_LIMIT_MS=5000

test-sanitize: deps
	@cmake -S . -B $(SANITIZE_BUILD) -DQX_SANITIZE=ON $(INSTRUMENTED_OPTIONS) >/dev/null
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	@cd $(SANITIZE_BUILD) && $(SANITIZE_ENV) ctest --output-on-failure -j $(JOBS) \
	    -E '^(format|cppcheck|e2e_install|e2e_package)$$'

# libFuzzer targets (clang) in their own build folder; each runs FUZZ_SECONDS from the stored
# corpus (fuzz/corpus/NAME and the named regression inputs fuzz/regress/NAME). New inputs
# land in $(FUZZ_BUILD)/corpus/NAME, a crash in $(FUZZ_BUILD)/artifacts/.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS = profile number stage encoding picture
FUZZ_ENV = $(SANITIZE_ENV) QT_QPA_PLATFORM=offscreen

fuzz-build: deps
	@cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DQX_FUZZ=ON $(INSTRUMENTED_OPTIONS) >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(addprefix fuzz_,$(FUZZ_TARGETS))

fuzz: fuzz-build
	@mkdir -p $(FUZZ_BUILD)/artifacts
	@for t in $(FUZZ_TARGETS); do \
	    echo "== fuzz_$$t for $(FUZZ_SECONDS) s"; \
	    mkdir -p $(FUZZ_BUILD)/corpus/$$t; \
	    $(FUZZ_ENV) $(FUZZ_BUILD)/fuzz/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -timeout=60 \
	        -rss_limit_mb=3072 -print_final_stats=1 -artifact_prefix=$(FUZZ_BUILD)/artifacts/$$t- \
	        $(FUZZ_BUILD)/corpus/$$t fuzz/corpus/$$t $$(ls -d fuzz/regress/$$t 2>/dev/null) \
	        2>$(FUZZ_BUILD)/fuzz_$$t.log \
	      || { tail -n 40 $(FUZZ_BUILD)/fuzz_$$t.log; exit 1; }; \
	    grep -E '^stat::(number_of_executed_units|new_units_added)' $(FUZZ_BUILD)/fuzz_$$t.log; \
	done

# Folds what fuzzing found into the stored corpus, keeping only inputs that add coverage.
fuzz-merge: fuzz-build
	@for t in $(FUZZ_TARGETS); do \
	    rm -rf $(FUZZ_BUILD)/merged/$$t && mkdir -p $(FUZZ_BUILD)/merged/$$t fuzz/corpus/$$t $(FUZZ_BUILD)/corpus/$$t; \
	    $(FUZZ_ENV) $(FUZZ_BUILD)/fuzz/fuzz_$$t -merge=1 $(FUZZ_BUILD)/merged/$$t \
	        fuzz/corpus/$$t $(FUZZ_BUILD)/corpus/$$t 2>$(FUZZ_BUILD)/merge_$$t.log || exit 1; \
	    rm -f fuzz/corpus/$$t/* && cp $(FUZZ_BUILD)/merged/$$t/* fuzz/corpus/$$t/; \
	    echo "fuzz/corpus/$$t: $$(ls fuzz/corpus/$$t | wc -l) inputs"; \
	done

clean:
	@rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD)
