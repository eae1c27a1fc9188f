# The two commands of the README: `make run` and `make test`.
BUILD_DIR ?= build
APPDIR ?= $(CURDIR)/run
JOBS ?= $(shell nproc)

.PHONY: all setup build run test bench install package clean

all: build

setup:
	bash scripts/setup

$(BUILD_DIR)/build.ninja:
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: setup $(BUILD_DIR)/build.ninja
	cmake --build $(BUILD_DIR) -j $(JOBS)

# The windowed program. Without a display (no DISPLAY, no WAYLAND_DISPLAY) it
# runs on a virtual X screen of xvfb-run, where nobody can see it: say so.
QUILLMAR = $(BUILD_DIR)/src/quillmar --appdir "$(APPDIR)"
run: build
	@if [ -n "$$DISPLAY" ] || [ -n "$$WAYLAND_DISPLAY" ]; then \
	  echo 'starting $(BUILD_DIR)/src/quillmar --appdir $(APPDIR)'; \
	  $(QUILLMAR); \
	elif command -v xvfb-run >/dev/null 2>&1; then \
	  echo "No display (DISPLAY and WAYLAND_DISPLAY are empty): starting the program on a"; \
	  echo "virtual screen with xvfb-run. Its window cannot be seen there; end it with Ctrl+C."; \
	  echo "To use it, run 'make run' in a desktop session (or with ssh -X)."; \
	  xvfb-run -a -s "-screen 0 1280x1024x24" $(QUILLMAR); \
	else \
	  echo "No display (DISPLAY and WAYLAND_DISPLAY are empty) and no xvfb-run: the window"; \
	  echo "cannot be shown. Run 'make run' in a desktop session, or install xvfb (make setup)."; \
	  exit 1; \
	fi

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

bench: build
	@for b in $(BUILD_DIR)/bench/bench_*; do echo "== $$b"; $$b; done

# Installs the programs, the guide, the menu entry, the icons, the AppStream
# file and the systemd unit under PREFIX (DESTDIR is honoured for staging).
PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD_DIR) --prefix "$(PREFIX)"

# A Debian package of the same files under /usr, in $(BUILD_DIR).
package: build
	cd $(BUILD_DIR) && cpack -G DEB

clean:
	rm -rf $(BUILD_DIR)
