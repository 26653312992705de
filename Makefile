# make run: install what is missing, build, and start Tavrolin on a demo league.
# make test: install what is missing, build, and run every test.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps build test run bench clean

all: build

deps:
	@scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD)
	cmake --build $(BUILD) -j$(JOBS)

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j$(JOBS)

run:
	@scripts/install-deps.sh --run
	cmake -S . -B $(BUILD)
	cmake --build $(BUILD) -j$(JOBS) --target tavrolin tavrolin-sample-league
	scripts/run-demo.sh $(BUILD)

bench: build
	$(BUILD)/bench/tavrolin_bench

clean:
	rm -rf $(BUILD)
