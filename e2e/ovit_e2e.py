"""Drives the real ovit window under Xvfb through the desktop accessibility
interface, against standsim, the way a screen reader sees the program.

Each test makes one TSession: its own display, the accessibility bus, a copy
of the demo station, optionally the simulator, and ovit. Everything started
is stopped at the end, whatever happens. Waits are conditions with deadlines.
"""
import datetime
import os
import select
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

BIN = os.environ.get("OVIT_BIN_DIR", "")
SOURCE = os.environ.get("OVIT_SOURCE_DIR", os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


class E2EFailure(AssertionError):
    pass


def run(main, *args):
    """Runs a test's main; a failure prints its reason (CTest looks for
    "FAILED:") and exits 1."""
    try:
        main(*args)
    except E2EFailure as failure:
        print("FAILED:", failure)
        sys.exit(1)


def wait_for(what, condition, timeout=15.0, step=0.05):
    """Returns the first true value of condition() or fails after timeout."""
    deadline = time.monotonic() + timeout
    last_error = None
    while time.monotonic() < deadline:
        try:
            value = condition()
            if value:
                return value
        except Exception as e:  # the tree changes under us while a window builds
            last_error = e
        time.sleep(step)
    raise E2EFailure("timed out waiting for %s%s" % (what, " (%s)" % last_error if last_error else ""))


def last_two_days():
    """Yesterday and today as ovitctl takes dates: a range that still holds
    what a test wrote if it ran past midnight."""
    today = datetime.date.today()
    return [d.strftime("%d.%m.%Y") for d in (today - datetime.timedelta(days=1), today)]


def read_display(fd, timeout=15.0):
    """The display number Xvfb writes on `fd` once it listens; closes fd."""
    deadline = time.monotonic() + timeout
    text = b""
    try:
        while not text.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([fd], [], [], left)[0]:
                raise E2EFailure("Xvfb did not tell its display number")
            chunk = os.read(fd, 16)
            if not chunk:
                raise E2EFailure("Xvfb ended before it told its display number")
            text += chunk
    finally:
        os.close(fd)
    return int(text)


class TSession:
    def __init__(self, name, with_sim=True, scenario=None, shots=None):
        self.name = name
        self.work = tempfile.mkdtemp(prefix="ovit-e2e-%s-" % name)
        self.shots = shots or os.path.join(os.environ.get("OVIT_E2E_SHOTS", self.work), name)
        self.scenario = scenario
        os.makedirs(self.shots, exist_ok=True)
        self.home = os.path.join(self.work, "station")
        shutil.copytree(os.path.join(SOURCE, "station"), self.home)
        # The journal is made before the program starts: a station without
        # one greets the operator with a box first, and a window test is
        # about what comes after it.
        made = subprocess.run([os.path.join(BIN, "ovitctl"), "--home", self.home, "journal", "open", "--yes"],
                              capture_output=True, text=True, timeout=60)
        if made.returncode != 0:
            raise E2EFailure("the station's journal could not be made: %s" % made.stderr)
        self.ports = os.path.join(self.work, "ports")
        os.makedirs(self.ports)
        # The single-instance lock lives in the runtime folder: a folder of
        # the session's own keeps another test's ovit on this machine from
        # counting as this one's running instance.
        self.runtime = os.path.join(self.work, "runtime")
        os.makedirs(self.runtime, mode=0o700)
        self.control = os.path.join(self.work, "standsim.sock")
        self.procs = []
        self.ovit = None
        self.sim = None
        self.shot_count = 0
        try:
            self._start_display()
            if with_sim:
                self.start_sim()
        except BaseException:
            self.close()
            raise

    # ---- processes ----
    def _spawn(self, args, **kw):
        p = subprocess.Popen(args, **kw)
        self.procs.append(p)
        return p

    def _start_display(self):
        # Xvfb takes a free display number itself and tells which: sessions
        # that looked for a free number on their own could take the same one.
        read_end, write_end = os.pipe()
        try:
            self._spawn(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1366x768x24", "-nolisten", "tcp"],
                        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        finally:
            os.close(write_end)
        self.display = read_display(read_end)
        os.environ["DISPLAY"] = ":%d" % self.display
        self._spawn(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        global pyatspi
        import pyatspi  # noqa: after DISPLAY and the bus exist
        wait_for("the accessibility bus", lambda: pyatspi.Registry.getDesktop(0) is not None)
        from gi.repository import Atspi
        Atspi.set_timeout(3000, 10000)

    def _radio_port(self, old, new):
        """Rewrites the station's radio server port (an ASCII line in the
        Windows-1251 file); False when the station has no radio server."""
        path = os.path.join(self.home, "config.ini")
        with open(path, "rb") as f:
            text = f.read()
        line = b"IPVoktPort=" + old.encode()
        if line not in text:
            return False
        with open(path, "wb") as f:
            f.write(text.replace(line, b"IPVoktPort=" + new.encode(), 1))
        return True

    def start_sim(self):
        # The radio server takes any free port, and the station is then
        # pointed at it: a fixed port would be shared with every other
        # session on this machine, and the program would talk to their
        # simulator.
        radio = self._radio_port("22101", "0")
        out = open(os.path.join(self.work, "standsim.out"), "w+")
        args = [os.path.join(BIN, "standsim"), "--station", self.home, "--ports", self.ports, "--control", self.control]
        if self.scenario:
            args += ["--scenario", self.scenario]
        self.sim = self._spawn(args, stdout=out, stderr=subprocess.STDOUT)

        def ready():
            if self.sim.poll() is not None:
                raise E2EFailure("standsim ended with %s" % self.sim.returncode)
            out.seek(0)
            return "standsim ready" in out.read()
        wait_for("standsim", ready)
        if radio:
            port = self.sim_command("radio port")
            if not port.startswith("ok port="):
                raise E2EFailure("standsim has no radio port: %s" % port)
            self._radio_port("0", port.split("=", 1)[1])

    def start_ovit(self, env_extra=None):
        env = dict(os.environ)
        env.update({"OVIT_HOME": self.home, "OVIT_COM_DIR": self.ports, "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
                    "QT_ACCESSIBILITY": "1", "DISPLAY": ":%d" % self.display,
                    "XDG_RUNTIME_DIR": self.runtime})
        env.pop("QT_QPA_PLATFORM", None)
        if env_extra:
            env.update(env_extra)
        log = open(os.path.join(self.work, "ovit-%d.log" % len(self.procs)), "w")
        p = self._spawn([os.path.join(BIN, "ovit")], env=env, stdout=log, stderr=subprocess.STDOUT)
        if self.ovit is None:
            self.ovit = p
        return p

    def sim_command(self, line):
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
            s.settimeout(5)
            s.connect(self.control)
            s.sendall((line + "\n").encode())
            data = b""
            while not data.endswith(b"\n"):
                chunk = s.recv(4096)
                if not chunk:
                    break
                data += chunk
        return data.decode().strip()

    def sim_stats(self, target):
        reply = self.sim_command("stats %s" % target)
        if not reply.startswith("ok"):
            raise E2EFailure("stats %s: %s" % (target, reply))
        return dict(word.split("=", 1) for word in reply.split()[1:] if "=" in word)

    def screenshot(self, step):
        self.shot_count += 1
        path = os.path.join(self.shots, "%02d-%s.png" % (self.shot_count, step))
        subprocess.run(["import", "-display", ":%d" % self.display, "-window", "root", path],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=20)
        return path

    def close(self):
        for p in reversed(self.procs):
            if p.poll() is None:
                p.send_signal(signal.SIGTERM)
                try:
                    p.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
        self.procs = []
        if not os.environ.get("OVIT_E2E_KEEP"):
            shutil.rmtree(self.work, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, kind, value, trace):
        # What the window showed when the test gave up tells most of why.
        if kind is not None:
            try:
                self.screenshot("failed")
            except Exception:
                pass
            self._print_memo()
        self.close()
        return False

    def _print_memo(self):
        """The certificate form's memo, whole: the screenshot shows only its
        first lines, and the order of what the stand told is often the why."""
        try:
            memo = self.find(self.app(timeout=1), role="text", name="Диагностическая информация", showing=True)
            if memo is not None:
                sys.stderr.write("the memo:\n%s\n" % self.text_of(memo))
        except Exception:
            pass  # no program, or no form: the screenshot has said it

    # ---- the accessibility tree ----
    def app(self, name="ovit", timeout=20.0):
        def find():
            desktop = pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                a = desktop.getChildAtIndex(i)
                if a is not None and a.name == name:
                    return a
            return None
        return wait_for("application %s" % name, find, timeout)

    @staticmethod
    def walk(node, depth=0, limit=40):
        if node is None or depth > limit:
            return
        yield node
        try:
            count = node.childCount
        except Exception:
            return
        for i in range(count):
            try:
                child = node.getChildAtIndex(i)
            except Exception:
                continue
            yield from TSession.walk(child, depth + 1, limit)

    def find(self, root, role=None, name=None, contains=None, showing=False):
        for n in self.walk(root):
            try:
                if role and n.getRoleName() != role:
                    continue
                if name is not None and n.name != name:
                    continue
                if contains is not None and contains not in (n.name or ""):
                    continue
                if showing and not n.getState().contains(pyatspi.STATE_SHOWING):
                    continue
                return n
            except Exception:
                continue
        return None

    def wait_node(self, root, what, timeout=20.0, **kw):
        return wait_for(what, lambda: self.find(root, **kw), timeout)

    def text_of(self, node):
        try:
            t = node.queryText()
            return t.getText(0, t.characterCount)
        except Exception:
            return node.name or ""

    def press(self, node):
        """Presses and returns; a press that opens a modal box in the program
        answers only once the box closes, so a missing reply is no failure."""
        try:
            node.queryAction().doAction(0)
        except Exception as error:
            if "Did not receive a reply" not in str(error):
                raise

    def choose(self, root, item):
        """Picks `item` in the open list of a combo box with a real click on
        it (the list offers no selection through the accessibility bus)."""
        node = self.wait_node(root, "the list item %r" % item, role="list item", name=item, showing=True)
        box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        x, y = box.x + box.width // 2, box.y + box.height // 2
        subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1"], check=True,
                       env=dict(os.environ, DISPLAY=":%d" % self.display), timeout=20)

    def enabled(self, node):
        return node.getState().contains(pyatspi.STATE_ENABLED)

    def dialog_with_text(self, root, contains, timeout=20.0):
        """A message box whose text contains `contains`; returns the dialog."""
        def find():
            for n in self.walk(root):
                try:
                    if n.getRoleName() not in ("dialog", "alert"):
                        continue
                    for m in self.walk(n):
                        if contains in (m.name or "") or contains in self.text_of(m):
                            return n
                except Exception:
                    continue
            return None
        return wait_for("a box saying %r" % contains, find, timeout)

    def type_into(self, root, name, text):
        """Writes `text` into the edit whose accessible name is `name`."""
        node = self.wait_node(root, name, name=name, showing=True)
        node.queryEditableText().setTextContents(text)
        wait_for("%s reads %r" % (name, text), lambda: self.text_of(node) == text)

    def ovitctl(self, *args):
        """Runs ovitctl on the session's station; its output, or a failure."""
        out = subprocess.run([os.path.join(BIN, "ovitctl"), "--home", self.home] + list(args),
                             capture_output=True, text=True, timeout=60)
        if out.returncode != 0:
            raise E2EFailure("ovitctl %s: %s" % (" ".join(args), out.stderr))
        return out.stdout

    def stored_rows(self):
        """`ovitctl journal list` of every date the journal holds: a test
        that runs past midnight stores under the day it began."""
        rows = []
        for day in self.ovitctl("journal", "dates").split():
            rows += [l for l in self.ovitctl("journal", "list", day).splitlines() if l.strip()]
        return rows

    def save_certificate(self, app, pdf):
        """Ends the train with "Закончить", saves it, closes the print
        preview, and writes the stored certificate to `pdf`; returns the
        record's ID."""
        self.press(self.wait_node(app, "Закончить", role="push button", name="Закончить"))
        self.answer(self.dialog_with_text(app, "Сохранить данные в журнале работы?"), "Да")
        preview = self.wait_node(app, "the certificate preview", role="dialog", name="Предварительный просмотр")
        self.screenshot("certificate-preview")
        self.press(self.wait_node(preview, "Закрыть", name="Закрыть"))
        rows = wait_for("the certificate in the journal", self.stored_rows, timeout=30)
        record = rows[-1].split("\t")[0]
        self.ovitctl("report", "full", record, "--pdf", pdf)
        with open(pdf, "rb") as f:
            if not f.read(5).startswith(b"%PDF"):
                raise E2EFailure("ovitctl wrote no PDF")
        return record

    def answer(self, dialog, button):
        b = self.wait_node(dialog, "button %s" % button, role="push button", name=button)
        self.press(b)

    def main_window(self, app, contains="ВОКТ", timeout=30.0):
        """The shown main window. A station without a journal yet first says
        it could not restore one (then makes a fresh one): that box is
        answered on the way."""
        def step():
            for n in self.walk(app, limit=3):
                try:
                    role = n.getRoleName()
                    if role == "frame" and contains in (n.name or "") and \
                            n.getState().contains(pyatspi.STATE_SHOWING):
                        return n
                    if role in ("alert", "dialog") and \
                            self.find(n, contains="Не удалось восстановить файл базы данных"):
                        ok = self.find(n, role="push button", name="OK")
                        if ok is not None:
                            self.press(ok)
                        return None  # let the box go before looking again
                except Exception as error:
                    if os.environ.get("OVIT_E2E_DEBUG"):
                        print("main_window:", error)
                    continue  # a box that closed while we looked
            return None
        return wait_for("the main window", step, timeout, step=0.3)
