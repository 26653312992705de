# make run: install what is missing, build, and start Tavrolin on a demo league.
# make test: install what is missing, build, and run every test.
# make package: install what is missing, build, and make a Debian package (build/tavrolin_*.deb).
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps build test run package bench clean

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

# A build of its own, without the tests and benchmarks, which the package does not carry.
package:
	@scripts/install-deps.sh --package
	cmake -S . -B $(BUILD)/package -DTAVROLIN_BUILD_TESTS=OFF -DTAVROLIN_BUILD_BENCH=OFF
	cmake --build $(BUILD)/package -j$(JOBS)
	cpack --config $(BUILD)/package/CPackConfig.cmake -B $(abspath $(BUILD))

bench: build
	$(BUILD)/bench/tavrolin_bench

clean:
	rm -rf $(BUILD)
