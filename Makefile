# KlokkTime: set-up, build, run and test on Debian 12.
#   make run    install what is missing, build, lay out build/KlokkTime/, start the program
#   make test   the same set-up, then every test through CTest
#   make screenshot   start the program under Xvfb in a scratch directory and write docs/klokk.png
#   make bench  build and run the benchmarks
#   make tidy   clang-tidy's bugprone and performance checks (.clang-tidy) over src/; fails on a finding
#   make install   lay out the program directory (PROGRAM_DIR, default ~/.local/share/KlokkTime) with a
#                  desktop entry and icon for the user who runs it

BUILD   ?= build
JOBS    ?= $(shell nproc)
PKGS    := cmake g++ make pkg-config qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-qpa-plugins \
           libsqlite3-dev sqlite3 fonts-dejavu-core xvfb xauth x11-utils imagemagick xclip poppler-utils
# Window-manager tests: a private Xvfb with openbox; xprop (x11-utils) reads what the manager allows,
# wmctrl asks the manager to close a window as its close button does.
PKGS    += openbox xvfb x11-utils wmctrl
PKGS    += clang-tidy
PKGS    += libxss-dev dbus-daemon desktop-file-utils xdotool openbox trayer
# A real print queue for the timesheet tests (a private cupsd that the test starts and stops).
PKGS    += cups printer-driver-cups-pdf libcups2-dev
# The board test and benchmark mount the company file over sshfs from a loopback sshd.
PKGS    += openssh-server openssh-client sshfs fuse3
# Trying the program as a user across a daylight-saving change: the clock moved by libfaketime.
PKGS    += faketime
PKGS    += postgresql libqt6sql6-psql

.PHONY: all deps configure build run test screenshot bench tidy install clean

all: build

deps:
	@missing=""; for p in $(PKGS); do \
	  dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $$missing; \
	fi

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKLOKK_WERROR=ON

configure: deps $(BUILD)/CMakeCache.txt

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	cd $(BUILD)/KlokkTime && ./klokk

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300

screenshot: build
	tools/screenshot.sh $(BUILD)/KlokkTime docs/klokk.png
	tools/screenshot-editor.sh $(BUILD)/KlokkTime docs/editmode.png docs/editor.png

bench: build
	tools/bench.sh $(BUILD)

# On the build's compile commands (moc's headers must exist); only the findings are shown.
tidy: build
	@run-clang-tidy -p $(BUILD) -j $(JOBS) -quiet "$(CURDIR)/src/" >$(BUILD)/tidy.log 2>&1; rc=$$?; \
	grep -v -e '^clang-tidy' -e 'warnings generated' -e '^Suppressed' -e 'Use -header-filter' $(BUILD)/tidy.log; \
	if [ $$rc -eq 0 ]; then echo "tidy: no findings"; fi; exit $$rc

# Never replaces a database file already in the program directory.
install: build
	PROGRAM_DIR="$(PROGRAM_DIR)" tools/install.sh "$(BUILD)/KlokkTime" "$(BUILD)/desktop"

# Removes build products only: the user's database files in the program directory stay.
clean:
	-cmake --build $(BUILD) --target clean
