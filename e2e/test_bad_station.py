"""Bad stations: each gets a clear Russian message or a working window,
never a crash and never a window left half-built. No simulator: the ports
question is answered with emulation."""
import os
import re
import subprocess
import sys

import ovit_e2e as e


def edit_config(home, change):
    path = os.path.join(home, "config.ini")
    text = open(path, "rb").read().decode("cp1251")
    open(path, "wb").write(change(text).encode("cp1251"))


def no_directions(home):
    edit_config(home, lambda t: re.sub(r"\[Directions\].*?(?=\r\n;)", "[Directions]\r\n", t, flags=re.S))


def direction_without_tracks(home):
    edit_config(home, lambda t: t.replace("DirWays1=4,5", "DirWays1="))


def forty_channels(home):
    sections = "".join("[Controler3_Channel%d]\r\nAdr=%d\r\nChannelWay=1,2,3\r\n" % (n, n + 1) for n in range(40))
    edit_config(home, lambda t: t + "\r\n[Controler3]\r\nComPort=4\r\nAdress=1\r\nDirection=1\r\n5Channel=0\r\n"
                + sections)


def no_pictures(home):
    for name in os.listdir(os.path.join(home, "Images")):
        os.remove(os.path.join(home, "Images", name))


def damaged_journal(home):
    with open(os.path.join(home, "Journal.db3"), "wb") as f:
        f.write(b"this is no journal" * 100)
    mirror = os.path.join(home, "Backup", "journal.back")
    if os.path.exists(mirror):
        os.remove(mirror)


# (name, how the station is spoilt, the text of the box that must appear or
# None when the window must open, the direction tab to open then)
CASES = [
    ("no_directions", no_directions, "Не удалось считать направление №1. Проверьте настройки.", None),
    ("direction_without_tracks", direction_without_tracks, None, "Нечётная горловина"),
    ("forty_channels", forty_channels, None, "Чётная горловина"),
    ("no_pictures", no_pictures, None, "Чётная горловина"),
    ("damaged_journal", damaged_journal, "Не удалось восстановить файл базы данных.", None),
]


def settle(s, app, box_text):
    """Answers the ports question with emulation, then waits for the box
    that names the fault, or for the main window."""
    def step():
        for n in s.walk(app, limit=3):
            try:
                role = n.getRoleName()
                if role == "frame" and "ВОКТ" in (n.name or "") and n.getState().contains(e.pyatspi.STATE_SHOWING):
                    return ("window", n)
                if role not in ("alert", "dialog"):
                    continue
                if s.find(n, contains="Не удалось открыть порт(ы)"):
                    s.press(s.find(n, role="push button", name="Да"))
                    return None  # let the box go before looking again
                elif box_text and s.find(n, contains=box_text):
                    return ("box", n)
                elif s.find(n, contains="Не удалось восстановить файл базы данных"):
                    s.press(s.find(n, role="push button", name="OK"))  # a fresh journal follows
                    return None
                else:
                    return ("box", n)
            except Exception:
                continue
        return None
    return e.wait_for("the program to settle", step, timeout=40, step=0.3)


def run_case(name, spoil, box_text, tab):
    with e.TSession("bad_" + name, with_sim=False) as s:
        spoil(s.home)
        ovit = s.start_ovit()
        app = s.app()
        kind, node = settle(s, app, box_text)
        s.screenshot(name)
        if box_text:
            if kind != "box":
                raise e.E2EFailure("%s: the window opened instead of %r" % (name, box_text))
            # Every further box of the same kind is acknowledged until the
            # program has ended.
            def ended():
                if ovit.poll() is not None:
                    return True
                box = s.find(app, role="push button", name="OK", showing=True)
                if box is not None:
                    s.press(box)
                return False
            e.wait_for("ovit to end", ended, timeout=30, step=0.3)
            code = ovit.returncode
            if code <= 0:
                raise e.E2EFailure("%s: exit code %s" % (name, code))
            return
        if kind != "window":
            raise e.E2EFailure("%s: unexpected box %r" % (name, [m.name for m in s.walk(node)]))
        s.press(s.wait_node(app, "the direction tab", role="page tab", name=tab))
        s.wait_node(app, "the direction page", role="push button", name="Графики", showing=True)
        s.screenshot(name + "-direction")
        if ovit.poll() is not None:
            raise e.E2EFailure("%s: ovit ended with %s" % (name, ovit.returncode))


def main():
    # One process per case: the accessibility library keeps its first bus.
    if len(sys.argv) > 1:
        run_case(*[c for c in CASES if c[0] == sys.argv[1]][0])
        return
    failed = []
    for case in CASES:
        if subprocess.run([sys.executable, os.path.abspath(__file__), case[0]]).returncode != 0:
            failed.append(case[0])
    if failed:
        raise e.E2EFailure("bad stations: %s" % ", ".join(failed))
    print("ok")


if __name__ == "__main__":
    e.run(main)
