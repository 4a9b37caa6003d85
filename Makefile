# Front door of the build. `make test` is what CI runs (.ci/run).
BUILD      ?= build
SAN_BUILD  ?= build-sanitize
FUZZ_BUILD ?= build-fuzz
# At most 6 jobs: the machine is often shared.
JOBS       ?= $(shell n=$$(nproc); [ $$n -gt 6 ] && n=6; echo $$n)
FUZZ_SECONDS ?= 20
CMAKE_FLAGS ?=
EXAMPLE    ?= examples/Acme Tonewheel X1.midnam

.PHONY: all deps configure build test run sanitize fuzz bench screenshots format format-check clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Opens the example device when it is there, else the empty application.
run: build
	@if [ -f "$(EXAMPLE)" ]; then exec $(BUILD)/src/gui/ondrelle "$(EXAMPLE)"; else exec $(BUILD)/src/gui/ondrelle; fi

sanitize: deps
	@cmake -S . -B $(SAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DOD_SANITIZE=ON -DOD_BUILD_GUI=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(SAN_BUILD) -j $(JOBS)
	@cd $(SAN_BUILD) && ctest --output-on-failure -j $(JOBS) -LE nosanitize

fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOD_FUZZ=ON -DOD_BUILD_GUI=OFF >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@for f in $(FUZZ_BUILD)/fuzz/fuzz_*; do \
	  [ -x "$$f" ] || continue; \
	  name=$$(basename $$f); mkdir -p $(FUZZ_BUILD)/corpus/$$name; \
	  echo "fuzzing $$name for $(FUZZ_SECONDS)s"; \
	  $$f -max_total_time=$(FUZZ_SECONDS) -rss_limit_mb=2048 -artifact_prefix=$(FUZZ_BUILD)/ \
	    $(FUZZ_BUILD)/corpus/$$name fuzz/corpus/$${name#fuzz_} || exit 1; \
	done

bench: build
	@found=0; for b in $(BUILD)/bench/bench_*; do \
	  [ -x "$$b" ] || continue; found=1; echo "== $$(basename $$b)"; "$$b" || exit 1; \
	done; [ $$found = 1 ] || echo "no benchmarks built"

screenshots: build
	@cmake --build $(BUILD) --target screenshots

FORMAT_FILES = find src tests bench fuzz \( -name '*.cpp' -o -name '*.h' \) -print0

format:
	@$(FORMAT_FILES) | xargs -0 clang-format -i

# Fails, naming the places, when a source file is not as clang-format would write it.
format-check:
	@$(FORMAT_FILES) | xargs -0 clang-format --dry-run -Werror

clean:
	@rm -rf $(BUILD) $(SAN_BUILD) $(FUZZ_BUILD)
