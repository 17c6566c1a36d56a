# The two commands of the README (make demo, make test) and the tools' targets.
# BUILD may name another build folder, so that several trees can be built side by side.
BUILD ?= build
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
WIN := $(BUILD)/win
NATIVE := $(BUILD)/native
TOOL := $(BUILD)/tool
PACK_TOOL := $(abspath $(TOOL))/src/cli/launcher-pack
SAN := -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -g

.PHONY: all deps tool win native test test-native test-large test-win test-dist fuzz fuzz-brief demo \
    stub launcher install dist bench clean

all: win native

deps:
	@scripts/deps.sh --build $(BUILD)

# The libraries that deps builds for the Windows compiler from Debian's source packages.
MINGW_DIR := $(abspath $(BUILD))/mingw
$(WIN)/CMakeCache.txt: | deps
	cmake -S . -B $(WIN) -DCMAKE_TOOLCHAIN_FILE=cmake/i686-w64-mingw32.cmake \
	    -DCMAKE_BUILD_TYPE=MinSizeRel -DLAUNCHER_PACK_TOOL=$(PACK_TOOL) \
	    -DLAUNCHER_MINGW_DIR=$(MINGW_DIR) $(CMAKE_ARGS) >/dev/null

# launcher-pack for this machine, optimised: the Windows tree runs it to build payloads.
$(TOOL)/CMakeCache.txt:
	cmake -S . -B $(TOOL) -DCMAKE_BUILD_TYPE=Release \
	    -DLAUNCHER_BUILD_STUB=$(abspath $(STUB)) >/dev/null

$(NATIVE)/CMakeCache.txt:
	cmake -S . -B $(NATIVE) -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
	    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS="$(SAN)" -DCMAKE_CXX_FLAGS="$(SAN)" \
	    -DCMAKE_EXE_LINKER_FLAGS="$(SAN)" >/dev/null

# The tool of the build tree finds the stub of the Windows tree beside it (also in a tree
# configured before it knew of it).
tool: deps $(TOOL)/CMakeCache.txt
	@grep -qx 'LAUNCHER_BUILD_STUB:FILEPATH=$(abspath $(STUB))' $(TOOL)/CMakeCache.txt || \
	    cmake -DLAUNCHER_BUILD_STUB=$(abspath $(STUB)) $(TOOL) >/dev/null
	cmake --build $(TOOL) -j $(JOBS) --target launcher-pack

# A Windows tree configured before it knew of the libraries that deps builds learns of them.
define win_tree_knows_libraries
	@grep -qx 'LAUNCHER_MINGW_DIR:PATH=$(MINGW_DIR)' $(WIN)/CMakeCache.txt || \
	    cmake -DLAUNCHER_MINGW_DIR=$(MINGW_DIR) $(WIN) >/dev/null
endef

win: tool $(WIN)/CMakeCache.txt
	$(win_tree_knows_libraries)
	cmake --build $(WIN) -j $(JOBS)

native: deps $(NATIVE)/CMakeCache.txt
	cmake --build $(NATIVE) -j $(JOBS)

test: test-native fuzz-brief test-win test-dist

test-native: native
	cd $(NATIVE) && ctest --output-on-failure -j $(JOBS) -LE large

# The tests too slow for make test: a 300 MiB package through liblzma and our decoder, and a
# compressed launcher whose payload decodes past 2 GiB installed under Wine.
test-large: native win
	cd $(NATIVE) && ctest --output-on-failure -L large
	cmake --build $(WIN) -j $(JOBS) --target compressed_large_package
	scripts/with_wine.sh $(BUILD) sh -c 'cd $(WIN) && ctest --output-on-failure -L large'

test-win: win
	scripts/with_wine.sh $(BUILD) sh -c 'cd $(WIN) && ctest --output-on-failure -j $(JOBS) -LE large'

# The sample package, installed by launcher.exe under Wine, watched stage by stage.
demo: tool $(WIN)/CMakeCache.txt
	$(win_tree_knows_libraries)
	cmake --build $(WIN) -j $(JOBS) --target launcher peek
	scripts/demo.sh $(BUILD)

# A launcher for your own package: make launcher PACKAGE=DIR OUT=FILE [BRANDING=FILE], the
# last a settings file of its title, texts, icon, version fields and windows to wait for. The files of DIR go in
# in name order; launcher-pack refuses, with its reason, a package the launcher would refuse.
# No relink: launcher-pack wrap puts the package into the prebuilt stub.
STUB := $(WIN)/launcher-stub.exe
stub: tool $(WIN)/CMakeCache.txt
	$(win_tree_knows_libraries)
	cmake --build $(WIN) -j $(JOBS) --target launcher-stub

launcher: stub
	@test -d "$(PACKAGE)" && test -n "$(OUT)" || \
	    { echo "Usage: make launcher PACKAGE=DIR OUT=FILE [BRANDING=FILE]" >&2; exit 2; }
	$(PACK_TOOL) wrap -o "$(OUT)" --stub $(STUB) $(if $(BRANDING),--settings "$(BRANDING)") \
	    "$(PACKAGE)"

# launcher-pack and the stub, where wrap finds the stub without --stub.
PREFIX ?= /usr/local
install: stub
	install -D -m 755 $(PACK_TOOL) "$(DESTDIR)$(PREFIX)/bin/launcher-pack"
	install -D -m 644 $(STUB) "$(DESTDIR)$(PREFIX)/share/launcher-pack/launcher-stub.exe"

# Releases in $(BUILD)/dist: launcher-pack for Linux (linked statically, liblzma and libcrypto too) and for Windows, each
# with the stub, the README and the manual, and SHA256SUMS. The Linux tool has a tree of its
# own, as the build tree's would carry the path of this tree's stub.
DIST := $(BUILD)/dist
DIST_TOOL := $(BUILD)/dist-tool
TOOL_IN_TREE := $(patsubst $(abspath $(TOOL))/%,%,$(PACK_TOOL))
$(DIST_TOOL)/CMakeCache.txt:
	cmake -S . -B $(DIST_TOOL) -DCMAKE_BUILD_TYPE=Release -DCMAKE_EXE_LINKER_FLAGS=-static \
	    -DLIBLZMA_LIBRARY=$(shell $${CC:-cc} -print-file-name=liblzma.a) >/dev/null

dist: stub $(DIST_TOOL)/CMakeCache.txt
	cmake --build $(WIN) -j $(JOBS) --target launcher-pack
	cmake --build $(DIST_TOOL) -j $(JOBS) --target launcher-pack
	scripts/dist.sh $(DIST) $(DIST_TOOL)/$(TOOL_IN_TREE) $(WIN)/$(TOOL_IN_TREE).exe $(STUB)

# The archives packed again and a tool rebuilt elsewhere give the same bytes; the zip's
# launcher-pack.exe wraps under Wine what the Linux tool wraps.
test-dist: dist win
	scripts/with_wine.sh $(BUILD) tests/dist/check_dist.sh $(BUILD) $(TOOL_IN_TREE)

fuzz-brief: native
	scripts/fuzz.sh $(NATIVE) 5

fuzz: native
	scripts/fuzz.sh $(NATIVE) $(FUZZ_SECONDS)

# Measures and reports (docs/benchmarks.md); a few minutes, and not part of make test.
# NSIS, xz and 7-Zip make the self-extractors and archives that the launcher is measured beside.
BENCH_PACKAGES := nsis xz-utils p7zip-full
bench: win
	@scripts/deps.sh $(BENCH_PACKAGES)
	scripts/with_wine.sh $(BUILD) python3 bench/bench.py $(BUILD)

# The stored road against main's, side by side: make bench-stored [REV=main] [RUNS=9].
.PHONY: bench-stored
bench-stored: win
	scripts/with_wine.sh $(BUILD) python3 bench/stored_road.py $(BUILD) $(or $(REV),main) $(or $(RUNS),9)

# Compressed launchers beside their peers alone, its section of docs/benchmarks.md replaced;
# RUNS=N rounds under Wine (default 5).
.PHONY: bench-compression
bench-compression: stub
	@scripts/deps.sh $(BENCH_PACKAGES)
	scripts/with_wine.sh $(BUILD) python3 bench/compression.py $(BUILD) $(RUNS)

clean:
	rm -rf $(BUILD)
