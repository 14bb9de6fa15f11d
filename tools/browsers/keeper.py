"""One browser for many test cases: the fixture of each engine's cases in ctest
(tests/web/CMakeLists.txt), each case then in a context of its own (web_test.py --shared FILE).

    keeper.py start BROWSER FILE   starts the browser, kept by a detached keeper; writes its
                                   address to FILE and its log next to it (FILE's name, .log);
                                   exits once the browser listens
    keeper.py stop FILE            asks the keeper to stop the browser, and waits until it has

What the fixture starts, it stops, even when ctest is interrupted or the cleanup never runs: the
keeper closes the browser when asked, when the process that ran `start` (ctest) has ended, when
the browser has ended on its own, or after IDLE_SECONDS in which no case started or ended (each
case touches FILE). It waits for those events, not on a clock, and holds none of ctest's output.
"""
import json
import os
import select
import shutil
import signal
import subprocess
import sys
import time

from driver import CLOSE_SECONDS, START_SECONDS

# Longer than any one case may run (its ctest TIMEOUT).
IDLE_SECONDS = 600


def driver_of(name):
    if name == "chromium":
        import chromium
        return chromium
    if name == "firefox":
        import firefox  # Debian's python3-websocket, which only /usr/bin/python3 sees
        return firefox
    raise SystemExit(f"no browser {name}: chromium or firefox")


def log_of(path):
    return os.path.splitext(path)[0] + ".log"


def keeper_alive(pid, path):
    """Whether `pid` is still the keeper that wrote `path`, not another process since given its
    number."""
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as file:
            arguments = file.read().split(b"\0")
    except FileNotFoundError:
        return False
    return b"keep" in arguments and os.fsencode(path) in arguments


def start(name, path):
    driver = driver_of(name)
    if not driver.installed():
        print(f"{name} is not installed")
        return 77
    path = os.path.abspath(path)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if os.path.exists(path):
        stop(path)  # an earlier run's, cut short
    # The keeper watches the process that runs this one: ctest, or the shell that ran it by hand.
    watched = os.pidfd_open(os.getppid())
    ready_read, ready_write = os.pipe()
    with open(log_of(path), "w") as log:
        keeper = subprocess.Popen(
            [sys.executable, os.path.abspath(__file__), "keep", name, path, str(watched),
             str(ready_write)],
            pass_fds=(watched, ready_write), stdin=subprocess.DEVNULL, stdout=log, stderr=log,
            start_new_session=True)
    os.close(watched)
    os.close(ready_write)
    # The keeper writes one line once the browser listens, or why it could not start it.
    seconds = START_SECONDS + 30
    ready, _, _ = select.select([ready_read], [], [], seconds)
    answer = os.read(ready_read, 4096).decode(errors="replace").strip() if ready else ""
    os.close(ready_read)
    if answer != "ready":
        if not ready:
            keeper.terminate()
        with open(log_of(path), errors="replace") as log:
            print(f"{name} did not start for the cases (within {seconds} s): {answer}\n"
                  f"{log_of(path)}:\n{log.read()}")
        return 1
    with open(path) as file:
        print(f"{name} for the cases: {json.load(file)} (pid {keeper.pid}, log {log_of(path)})")
    return 0


def keep(name, path, watched, ready):
    driver = driver_of(name)
    # A signal only wakes the wait below.
    wake_read, wake_write = os.pipe()
    os.set_blocking(wake_write, False)
    signal.set_wakeup_fd(wake_write)
    for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(number, lambda *_: None)
    log = open(log_of(path), "a", buffering=1)
    try:
        process, endpoint, profile = driver.launch(log)
    except Exception as error:  # noqa: BLE001 - said to `start`, which prints it
        os.write(ready, f"{error}".encode())
        return 1
    with open(path + ".new", "w") as file:
        json.dump({"browser": name, "endpoint": endpoint, "keeper": os.getpid()}, file)
    os.replace(path + ".new", path)
    os.write(ready, b"ready\n")
    os.close(ready)

    browser = os.pidfd_open(process.pid)
    why = None
    while why is None:
        try:
            left = IDLE_SECONDS - (time.time() - os.path.getmtime(path))
        except FileNotFoundError:
            why = f"{path} was removed"
            break
        if left <= 0:
            why = f"no case started or ended for {IDLE_SECONDS} s"
            break
        woken, _, _ = select.select([watched, browser, wake_read], [], [], left)
        if browser in woken:
            why = f"the browser ended on its own (status {process.wait()})"
        elif watched in woken:
            why = "the process that started it ended"
        elif wake_read in woken:
            why = "asked to stop"
    print(f"keeper: closing {name}: {why}", file=log)
    if process.poll() is None:
        try:
            driver.ask_to_close(endpoint)
        except Exception as error:  # noqa: BLE001 - a case cut short may still hold it
            print(f"keeper: {name} did not take its close: {error}; terminated", file=log)
            process.terminate()
        try:
            process.wait(timeout=CLOSE_SECONDS)
        except subprocess.TimeoutExpired:
            print(f"keeper: {name} still ran {CLOSE_SECONDS} s after its close: killed", file=log)
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()
    shutil.rmtree(profile, ignore_errors=True)
    try:
        os.remove(path)
    except FileNotFoundError:
        pass
    print(f"keeper: {name} closed", file=log)
    return 0


def stop(path):
    path = os.path.abspath(path)
    try:
        with open(path) as file:
            pid = json.load(file)["keeper"]
    except FileNotFoundError:
        print(f"no browser kept at {path}: nothing to stop")
        return 0
    if not keeper_alive(pid, path):
        print(f"the keeper of {path} had already ended")
        os.remove(path)
        return 0
    keeper = os.pidfd_open(pid)
    os.kill(pid, signal.SIGTERM)
    seconds = 2 * CLOSE_SECONDS + 10
    ended, _, _ = select.select([keeper], [], [], seconds)
    os.close(keeper)
    if not ended:
        print(f"the keeper {pid} of {path} did not end within {seconds} s; see {log_of(path)}")
        return 1
    print(f"stopped the browser kept at {path}")
    return 0


def main():
    if sys.argv[1:2] == ["start"] and len(sys.argv) == 4:
        return start(sys.argv[2], sys.argv[3])
    if sys.argv[1:2] == ["stop"] and len(sys.argv) == 3:
        return stop(sys.argv[2])
    if sys.argv[1:2] == ["keep"] and len(sys.argv) == 6:
        return keep(sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5]))
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main())
