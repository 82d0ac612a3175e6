#!/usr/bin/env python3
"""Kills the running program at random moments and checks that nothing it showed is lost.

Each worker runs the real program (the `klokk` of a program directory, copied into a scratch program
directory of its own) under a private Xvfb with openbox, and drives it through X11 input as a user
would: klokk-ins on new jobs typed into the personal list, klokk-outs and klokk-ins with the big button,
notes typed and saved, the settings window changed and closed, and now and then a normal close (which
stores the settings and every window's layout). At a random moment, also during the start and during
the very first start in an empty directory, the program is killed with SIGKILL. After each kill:

- every database file of the directory passes `PRAGMA integrity_check`;
- every klokk-in whose job the window's caption had shown has its record, and every klokk-out the
  caption had shown has closed one;
- the next start restores the state from the newest record: when that record is open the exit question
  comes up and "Remain klokked in" shows its job in the caption; when it is closed the window comes up
  klokked out and the big button klokks in on that record's job.

  tests/crash/killtest.py --program-dir build/KlokkTime --kills 200 --workers 4
"""

import argparse
import ctypes
import errno
import os
import random
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time

TEMPLATES = ["blank Klokk.mdb", "blank.mdb", "Blank Jobs.mdb"]
ICONS = ["In.ico", "Out.ico", "Alert.ico"]
QUESTION = "You are klokked IN!"

# Places of the controls in window pixels (the designed twips / 15 at 96 DPI).
PERSONAL_COMBO = (100, 38)
IN_OUT_BUTTON = (334, 38)
NOTES_BUTTON = (428, 38)
ADMIN_BUTTON = (428, 62)
NOTES_TEXT = (300, 20)
NOTES_SAVE = (92, 14)
NOTES_EXIT = (28, 14)
ADMIN_TIPS = (104, 50)
ADMIN_POLL = (24, 210)
ADMIN_OK = (284, 50)
QUESTION_REMAIN = (40, 16)


def die_with_parent():
    """Run in each child before it starts: it ends when this script ends, also when the script is killed."""
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL("libc.so.6", use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


class Killed(Exception):
    """The program is gone (killed, or ended): the current action stops."""


class Failure(Exception):
    pass


def job_entry(job_id, name):
    return f"{job_id} : {name}"


class Display:
    """A private X server with a window manager, so that windows can be closed as a user closes them."""

    def __init__(self):
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, preexec_fn=die_with_parent)
        os.close(write_end)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read_end, 16)
            if not chunk:
                raise Failure("Xvfb did not start")
            number += chunk
        os.close(read_end)
        self.name = ":" + number.decode().strip()
        self.env = dict(os.environ, DISPLAY=self.name)
        self.wm = subprocess.Popen(["openbox"], env=self.env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, preexec_fn=die_with_parent)
        time.sleep(0.3)

    def close(self):
        for p in (self.wm, self.xvfb):
            p.terminate()
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()


class Worker:
    def __init__(self, number, program_dir, kills, seed, first_start_every, log):
        self.number = number
        self.program_dir = program_dir
        self.kills_wanted = kills
        self.rng = random.Random(seed)
        self.first_start_every = first_start_every
        self.log = log
        self.kills = 0
        self.clean_exits = 0
        self.files_checked = 0
        self.records_checked = 0
        self.restores_checked = 0
        self.actions = 0
        self.failures = []
        self.job_counter = 0
        self.scratch_root = tempfile.mkdtemp(prefix=f"klokk-kill-{number}-")
        self.dir = None
        self.proc = None

    # --- X11 --------------------------------------------------------------------------------------

    def xdo(self, *args, check=True):
        r = subprocess.run(["xdotool", *args], env=self.display.env, capture_output=True, text=True)
        if check and r.returncode != 0:
            self.require_running()
            raise Killed()
        return r.stdout.strip()

    def require_running(self):
        if self.proc.poll() is not None:
            raise Killed()

    def windows(self):
        """The program's visible top-level windows: {id: title}."""
        out = self.xdo("search", "--onlyvisible", "--pid", str(self.proc.pid), "--name", ".", check=False)
        found = {}
        for wid in out.split():
            title = self.xdo("getwindowname", wid, check=False)
            if title:
                found[wid] = title
        return found

    def wait_window(self, accept, timeout=10.0):
        """Waits for a window whose title accept() takes; its (id, title)."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            self.require_running()
            for wid, title in self.windows().items():
                if accept(title):
                    return wid, title
            time.sleep(0.02)
        self.require_running()
        raise Failure(f"no window as expected within {timeout} s; shown: {self.windows()}")

    def wait_title(self, wid, accept, timeout=5.0):
        deadline = time.monotonic() + timeout
        title = None
        while time.monotonic() < deadline:
            self.require_running()
            title = self.xdo("getwindowname", wid)
            if accept(title):
                return title
            time.sleep(0.01)
        self.require_running()
        raise Failure(f"caption stayed {title!r}; windows: {self.windows()}")

    def click(self, wid, place):
        self.xdo("mousemove", "--window", wid, str(place[0]), str(place[1]), "click", "1")

    def type_text(self, text):
        self.xdo("type", "--delay", "1", text)

    def key(self, *keys):
        self.xdo("key", *keys)

    # --- The database files -----------------------------------------------------------------------

    def record_db(self):
        return os.path.join(self.dir, self.user + ".mdb")

    def newest_record(self):
        path = self.record_db()
        if not os.path.exists(path) or os.path.getsize(path) == 0:
            return None
        con = sqlite3.connect(path)
        try:
            return con.execute("SELECT JobID, JobName, KlokkInTime, KlokkOutTime FROM Klokk "
                               "ORDER BY KlokkInTime DESC, rowid DESC LIMIT 1").fetchone()
        finally:
            con.close()

    def check_files(self):
        """PRAGMA integrity_check on every database file of the directory (journals are rolled back)."""
        for name in sorted(os.listdir(self.dir)):
            if not name.endswith(".mdb"):
                continue
            path = os.path.join(self.dir, name)
            con = sqlite3.connect(path, timeout=5)
            try:
                result = con.execute("PRAGMA integrity_check").fetchall()
            except sqlite3.DatabaseError as e:
                result = [(f"cannot be read: {e}",)]
            finally:
                con.close()
            self.files_checked += 1
            if result != [("ok",)]:
                raise Failure(f"{name}: integrity_check gives {result}")

    def check_records(self):
        """Every klokk the caption showed is in the record database."""
        if not self.shown_in and not self.shown_out:
            return
        con = sqlite3.connect(self.record_db())
        try:
            for job_id, count in self.shown_in.items():
                stored = con.execute("SELECT COUNT(*) FROM Klokk WHERE JobID = ?", (job_id,)).fetchone()[0]
                self.records_checked += 1
                if stored < count:
                    raise Failure(f"{job_id}: {count} klokk-ins shown, {stored} records stored")
            for job_id, count in self.shown_out.items():
                closed = con.execute("SELECT COUNT(*) FROM Klokk WHERE JobID = ? AND KlokkOutTime IS NOT NULL",
                                     (job_id,)).fetchone()[0]
                self.records_checked += 1
                if closed < count:
                    raise Failure(f"{job_id}: {count} klokk-outs shown, {closed} records closed")
        finally:
            con.close()

    # --- One life of the program ------------------------------------------------------------------

    def fresh_directory(self):
        if self.dir:
            shutil.rmtree(self.dir, ignore_errors=True)
        self.dir = tempfile.mkdtemp(dir=self.scratch_root)
        for name in ["klokk"] + TEMPLATES + ICONS:
            shutil.copy2(os.path.join(self.program_dir, name), self.dir)
        self.shown_in = {}
        self.shown_out = {}
        self.last_in = None  # the job id the caption last showed klokked in

    def show_in(self, job_id):
        self.shown_in[job_id] = self.shown_in.get(job_id, 0) + 1
        self.last_in = job_id

    def show_out(self):
        if self.last_in is not None:
            self.shown_out[self.last_in] = self.shown_out.get(self.last_in, 0) + 1
        self.last_in = None

    def start_and_restore(self):
        """Waits for the program to come up and checks the state it restored from the newest record."""
        newest = self.newest_record_before_start
        out_title = self.user + " Klokked Out"
        if newest is not None and newest[3] is None:
            # The main window may show itself klokked out until the question is answered.
            wid, _ = self.wait_window(lambda t: t == QUESTION)
            self.click(wid, QUESTION_REMAIN)
            entry = job_entry(newest[0], newest[1])
            self.main, _ = self.wait_window(lambda t: t == entry)
            self.last_in = newest[0]
            self.restores_checked += 1
            return
        self.main, title = self.wait_window(lambda t: t == QUESTION or t == out_title or " : " in t)
        if title != out_title:
            raise Failure(f"started with {title!r} up, newest record {newest}")
        self.last_in = None
        if newest is not None and self.rng.random() < 0.5:
            # Klokked out: the big button klokks in on the newest record's job.
            self.click(self.main, IN_OUT_BUTTON)
            self.wait_title(self.main, lambda t: t == job_entry(newest[0], newest[1]))
            self.show_in(newest[0])
            self.restores_checked += 1

    def klokk_in_new_job(self):
        self.job_counter += 1
        job_id = f"W{self.number}J{self.job_counter}"
        entry = job_entry(job_id, f"Job {self.job_counter} of worker {self.number}")
        self.click(self.main, PERSONAL_COMBO)
        self.key("ctrl+a")
        self.type_text(entry)
        self.key("Tab")
        self.wait_title(self.main, lambda t: t == entry)
        if self.last_in is not None:
            self.show_out()
        self.show_in(job_id)

    def in_out_button(self):
        out_title = self.user + " Klokked Out"
        if self.last_in is not None:
            self.click(self.main, IN_OUT_BUTTON)
            self.wait_title(self.main, lambda t: t == out_title)
            self.show_out()
        else:
            self.click(self.main, IN_OUT_BUTTON)
            title = self.wait_title(self.main, lambda t: " : " in t)
            self.show_in(title.split(" : ", 1)[0])

    def write_note(self):
        self.click(self.main, NOTES_BUTTON)
        notes, _ = self.wait_window(lambda t: t == "Notes")
        self.click(notes, NOTES_TEXT)
        self.type_text(f"note {self.rng.randrange(10**6)} with 'quotes' and 100%")
        self.click(notes, NOTES_SAVE)
        self.click(notes, NOTES_EXIT)
        self.wait_gone(notes)

    def change_settings(self):
        self.click(self.main, ADMIN_BUTTON)
        admin, _ = self.wait_window(lambda t: t == "Klokk Administration")
        self.click(admin, ADMIN_TIPS)
        self.click(admin, ADMIN_POLL)
        self.key("ctrl+a")
        self.type_text(str(self.rng.randrange(5, 60)))
        self.click(admin, ADMIN_OK)
        self.wait_gone(admin)

    def close_window(self):
        """Closes the main window as a user does; the program stores its settings and ends."""
        self.xdo("windowactivate", "--sync", self.main)
        self.key("alt+F4")
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            if self.proc.poll() is not None:
                raise Killed()
            for wid, title in self.windows().items():
                if title == QUESTION:
                    self.click(wid, QUESTION_REMAIN)
            time.sleep(0.02)
        raise Failure("the program did not end after its window was closed")

    def wait_gone(self, wid):
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline:
            self.require_running()
            if wid not in self.windows():
                return
            time.sleep(0.01)
        raise Failure(f"window {wid} stayed open")

    def drive(self):
        self.start_and_restore()
        while True:
            self.actions += 1
            roll = self.rng.random()
            if roll < 0.45:
                self.klokk_in_new_job()
            elif roll < 0.75:
                self.in_out_button()
            elif roll < 0.86:
                self.write_note()
            elif roll < 0.97:
                self.change_settings()
            else:
                self.close_window()

    def life(self, kill_after):
        """Starts the program, drives it and kills it after kill_after seconds; False on a clean exit."""
        self.newest_record_before_start = self.newest_record()
        env = dict(self.display.env, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=self.runtime)
        # Another worker's thread may fork (xdotool, its own start) while this worker's copy of the
        # program is still open for writing; the child holds that descriptor until it execs, and an exec
        # of the copy meanwhile fails with ETXTBSY. That passes in moments, so the start is tried again.
        for attempt in range(50):
            try:
                self.proc = subprocess.Popen(["./klokk"], cwd=self.dir, env=env, stdout=subprocess.DEVNULL,
                                             stderr=subprocess.PIPE, preexec_fn=die_with_parent)
                break
            except OSError as error:
                if error.errno != errno.ETXTBSY or attempt == 49:
                    raise
                time.sleep(0.05)
        killed = threading.Event()

        def kill():
            killed.set()
            self.proc.send_signal(signal.SIGKILL)

        killer = threading.Timer(kill_after, kill)
        killer.start()
        failure = None
        try:
            self.drive()
        except Killed:
            pass
        except Failure as e:
            failure = e
        killer.cancel()
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        stderr = self.proc.stderr.read().decode(errors="replace")
        self.proc.stderr.close()
        if failure and killed.is_set():
            # The kill came while the check waited: what was shown before it still counts below.
            failure = None
        if failure:
            self.proc.kill()
            raise Failure(f"{failure}\nprogram output:\n{stderr}")
        if self.proc.returncode == -signal.SIGKILL:
            return True
        if self.proc.returncode != 0:
            raise Failure(f"program ended with {self.proc.returncode}\n{stderr}")
        return False

    def run(self):
        self.display = Display()
        self.runtime = tempfile.mkdtemp(dir=self.scratch_root)
        os.chmod(self.runtime, 0o700)
        self.user = None
        try:
            lives = 0
            while self.kills < self.kills_wanted:
                if lives % self.first_start_every == 0:
                    self.fresh_directory()
                    self.user = None
                if self.user is None:
                    self.user = subprocess.run(["id", "-un"], capture_output=True, text=True).stdout.strip().upper()
                lives += 1
                # Now and then a kill during the start itself (opening or creating the files).
                kill_after = self.rng.uniform(0.0, 0.6) if self.rng.random() < 0.2 else self.rng.uniform(0.3, 2.5)
                try:
                    killed = self.life(kill_after)
                    if killed:
                        self.kills += 1
                    else:
                        self.clean_exits += 1
                    self.check_files()
                    self.check_records()
                except Failure as e:
                    self.failures.append(f"worker {self.number}, life {lives} (dir {self.dir}): {e}")
                    self.log(self.failures[-1])
                    if len(self.failures) >= 3:
                        return
                    self.dir = None  # kept for a look
                    self.fresh_directory()
        finally:
            self.display.close()
            if not self.failures:
                shutil.rmtree(self.scratch_root, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program-dir", required=True, help="the build's program directory (build/KlokkTime)")
    parser.add_argument("--kills", type=int, default=200, help="kills in all (default 200)")
    parser.add_argument("--workers", type=int, default=4, help="programs run side by side (default 4)")
    parser.add_argument("--seed", type=int, default=None, help="random seed (default: from the clock)")
    parser.add_argument("--first-start-every", type=int, default=20,
                        help="a fresh, empty program directory every N starts (default 20)")
    args = parser.parse_args()

    seed = args.seed if args.seed is not None else int(time.time())
    program_dir = os.path.realpath(args.program_dir)
    lock = threading.Lock()

    def log(text):
        with lock:
            print(text, flush=True)

    share = [args.kills // args.workers + (1 if i < args.kills % args.workers else 0) for i in range(args.workers)]
    workers = [Worker(i + 1, program_dir, share[i], seed * 1000 + i, args.first_start_every, log)
               for i in range(args.workers)]
    started = time.monotonic()
    threads = [threading.Thread(target=w.run) for w in workers]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    elapsed = time.monotonic() - started

    failures = [f for w in workers for f in w.failures]
    total = lambda attr: sum(getattr(w, attr) for w in workers)
    print(f"seed {seed}: {total('kills')} kills survived, {total('clean_exits')} clean exits, "
          f"{total('actions')} actions, {total('files_checked')} database files checked, "
          f"{total('records_checked')} shown klokks checked, {total('restores_checked')} restores checked, "
          f"{len(failures)} failures, {elapsed:.0f} s")
    if total("kills") < args.kills and not failures:
        failures.append("fewer kills than asked for")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
