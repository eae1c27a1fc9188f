# The two commands of the README: `make run` and `make test`.
BUILD_DIR ?= build
APPDIR ?= $(CURDIR)/run
JOBS ?= $(shell nproc)

.PHONY: all setup build run test bench clean

all: build

setup:
	bash scripts/setup

$(BUILD_DIR)/build.ninja:
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: setup $(BUILD_DIR)/build.ninja
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/tools/quillmar-cli --appdir "$(APPDIR)" init
	$(BUILD_DIR)/tools/quillmar-cli --appdir "$(APPDIR)" list-sets

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

bench: build
	@for b in $(BUILD_DIR)/bench/bench_*; do echo "== $$b"; $$b; done

clean:
	rm -rf $(BUILD_DIR)
