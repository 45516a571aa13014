# Kestrum: `make test` builds everything and runs the test suite;
# `make run` builds and runs the sample host (its tour when there is no
# display); `make demo` runs a demonstration of the kestrum tool;
# `make install` installs under PREFIX; `make package` makes the Debian
# packages.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
PREFIX ?= /usr/local

.PHONY: all deps configure build test run demo bench install package clean

all: build

deps:
	@bash scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

run: build
	@bash scripts/run-host $(BUILD)

demo: build
	@bash scripts/demo $(BUILD)

bench: build
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b; done

install: build
	@cmake --install $(BUILD) --prefix $(PREFIX)

package: build
	@cd $(BUILD) && cpack

clean:
	@rm -rf $(BUILD)
