# KlokkTime: set-up, build, run and test on Debian 12.
#   make run    install what is missing, build, lay out build/KlokkTime/, start the program
#   make test   the same set-up, a check that every C++ file is formatted, then every test through CTest,
#               the whole suite again under the address and undefined-behaviour sanitizers (build-asan/),
#               and a short run of every fuzz target
#   make check  the normal build and its tests only (the quick round while working)
#   make fuzz   a longer run of every fuzz target (FUZZ_SECONDS each)
#   make soak   thousands of kills of the running program (SOAK_KILLS)
#   make screenshot   start the program under Xvfb in a scratch directory and write docs/klokk.png (and
#                  the edit mode, the layout editor and the chart of a sample week)
#   make bench  build and run the benchmarks
#   make tidy   clang-tidy's bugprone and performance checks (.clang-tidy) over src/; fails on a finding
#   make translations   bring translations/klokk_da.ts up to date with the texts of the sources (new
#                  texts come in untranslated: translate them in the file, e.g. with Qt Linguist)
#   make install   lay out the program directory (PROGRAM_DIR, default ~/.local/share/KlokkTime) with a
#                  desktop entry and icon for the user who runs it, and klokkctl on the PATH (~/.local/bin);
#                  needs only the program's packages (PROGRAM_PKGS), builds only the program
#   make uninstall remove what install laid out, except the database files, which it names
# make run and make install install PROGRAM_PKGS when they are missing; every other target also TEST_PKGS.

BUILD   ?= build
JOBS    ?= $(shell nproc)
# What the program needs to build and run (make run, make install): the compiler and CMake, Qt with its
# SQLite and PostgreSQL drivers, SQLite and libpq, the X screen-saver extension for the idle time, CUPS for hearing
# whether a print queue took a timesheet, the font, lrelease with Qt's own Danish catalogue, and Qt Charts
# for the chart of the summary (its CMake package needs the OpenGL one).
PROGRAM_PKGS := cmake g++ make pkg-config qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql \
           qt6-qpa-plugins libsqlite3-dev libpq-dev fonts-dejavu-core libxss-dev libcups2-dev qt6-l10n-tools \
           qt6-translations-l10n qt6-charts-dev libqt6opengl6-dev
# What the tests, checks and benchmarks need besides (make test, make check and the rest).
TEST_PKGS := sqlite3 xvfb xauth x11-utils imagemagick xclip poppler-utils
# Window-manager tests: a private Xvfb with openbox; xprop (x11-utils) reads what the manager allows,
# wmctrl asks the manager to close a window as its close button does.
TEST_PKGS += openbox wmctrl
TEST_PKGS += clang-tidy
TEST_PKGS += dbus-daemon desktop-file-utils xdotool trayer
# The import tests make intervals with the real Timewarrior and import its export.
TEST_PKGS += timewarrior
# Fuzzing (clang's libFuzzer) and the crash tests, which drive the program through X11 input.
TEST_PKGS += clang libclang-rt-14-dev python3
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 300
SOAK_KILLS ?= 3000
# A real print queue for the timesheet tests (a private cupsd that the test starts and stops).
TEST_PKGS += cups printer-driver-cups-pdf
# The board test and benchmark mount the company file over sshfs from a loopback sshd.
TEST_PKGS += openssh-server openssh-client sshfs fuse3
# Trying the program as a user across a daylight-saving change: the clock moved by libfaketime.
TEST_PKGS += faketime
# strace: the fault tests kill a program at a chosen system call
TEST_PKGS += strace
# The format check of `make test`.
TEST_PKGS += clang-format
# The company database on a private PostgreSQL server, and on a replicated cluster with automatic failover.
TEST_PKGS += postgresql postgresql-15-auto-failover
# The company-of-500 benchmark (bench/board/load_board) runs one of its rounds through PgBouncer.
TEST_PKGS += pgbouncer
PKGS    := $(PROGRAM_PKGS) $(TEST_PKGS)

.PHONY: translations all deps program-deps install-packages configure uninstall build run test format-check check asan-test fuzz-build fuzz-smoke fuzz soak screenshot bench tidy install clean

all: build

deps:
	@$(MAKE) --no-print-directory install-packages PACKAGES="$(PKGS)"

program-deps:
	@$(MAKE) --no-print-directory install-packages PACKAGES="$(PROGRAM_PKGS)"

# Installs those of PACKAGES that are missing.
install-packages:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $$missing; \
	fi

# Line tables only (-g1): backtraces still name function, file and line, and the sixty-odd test programs,
# each with the whole program linked in, take a fifth of the disk that full debug information needs.
$(BUILD)/CMakeCache.txt: | program-deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKLOKK_WERROR=ON \
	  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"

configure: program-deps $(BUILD)/CMakeCache.txt

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	cd $(BUILD)/KlokkTime && ./klokk

test: format-check check asan-test fuzz-smoke

# Every C++ file as the committed .clang-format writes it.
format-check: deps
	tools/format-check.sh

check: deps build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300

# The asan preset builds into build-asan/.
build-asan/CMakeCache.txt: | deps
	cmake --preset asan

asan-test: deps build-asan/CMakeCache.txt
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS) --timeout 900

$(FUZZ_BUILD)/CMakeCache.txt: | deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKLOKK_FUZZ=ON

fuzz-build: deps $(FUZZ_BUILD)/CMakeCache.txt
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target klokk_fuzzers

fuzz-smoke: fuzz-build
	tools/fuzz.sh $(FUZZ_BUILD) 5 1

fuzz: fuzz-build
	tools/fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

soak: deps build
	python3 tests/crash/killtest.py --program-dir $(BUILD)/KlokkTime --kills $(SOAK_KILLS) --workers $(JOBS)

screenshot: deps build
	tools/screenshot.sh $(BUILD)/KlokkTime docs/klokk.png
	tools/screenshot-editor.sh $(BUILD)/KlokkTime docs/editmode.png docs/editor.png
	tools/screenshot-chart.sh $(BUILD)/KlokkTime docs/chart.png

bench: deps build
	tools/bench.sh $(BUILD)

# On the build's compile commands (moc's headers must exist); only the findings are shown.
tidy: deps build
	@run-clang-tidy -p $(BUILD) -j $(JOBS) -quiet "$(CURDIR)/src/" >$(BUILD)/tidy.log 2>&1; rc=$$?; \
	grep -v -e '^clang-tidy' -e 'warnings generated' -e '^Suppressed' -e 'Use -header-filter' $(BUILD)/tidy.log; \
	if [ $$rc -eq 0 ]; then echo "tidy: no findings"; fi; exit $$rc

# Builds the program alone, with the program's packages only; never replaces a database file already in
# the program directory.
install: configure
	cmake --build $(BUILD) -j $(JOBS) --target klokk klokkctl klokk_program_dir
	PROGRAM_DIR="$(PROGRAM_DIR)" tools/install.sh "$(BUILD)/KlokkTime" "$(BUILD)/desktop"

# Removes what install laid out (PROGRAM_DIR as given to install) except the database files, naming them.
uninstall:
	PROGRAM_DIR="$(PROGRAM_DIR)" tools/uninstall.sh

translations: deps
	/usr/lib/qt6/bin/lupdate -no-obsolete -locations none -source-language en -target-language da src \
	  -ts translations/klokk_da.ts

# Removes build products only: the user's database files in the program directory stay.
clean:
	-cmake --build $(BUILD) --target clean
