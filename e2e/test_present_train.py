"""Present a train on a track of the direction whose tabs are tracks, begin
the inspection, press charging, and see the controller take the new
set-point; SIGTERM then ends the busy channel and the stand takes the base
pressure once more. The busy track's tab is painted blue, which the
accessibility interface cannot tell: its colour is read off the screen."""
import os
import re
import signal
import subprocess

import ovit_e2e as e

TRACK_TAB = "Путь № Путь 4"
CHANNEL = "2:2"  # COM2, the controller of track 4


BUSY_BLUE = (0x1F, 0x4F, 0xB8)  # a shown tab whose channel is busy


def tab_colour(s, node):
    """The colour of `node`'s tab on the screen, near its right edge where
    neither the icon nor the caption is drawn."""
    box = node.queryComponent().getExtents(e.pyatspi.DESKTOP_COORDS)
    probe = os.path.join(s.work, "probe.png")
    subprocess.run(["import", "-display", ":%d" % s.display, "-window", "root", probe],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=20)
    out = subprocess.run(["convert", probe, "-format", "%%[pixel:p{%d,%d}]" % (box.x + box.width - 4,
                                                                             box.y + box.height // 2), "info:-"],
                         capture_output=True, text=True, timeout=20).stdout
    numbers = [int(n) for n in re.findall(r"\d+", out)[:3]]
    return tuple(numbers) if len(numbers) == 3 else None


def near(colour, want):
    return colour is not None and all(abs(a - b) <= 8 for a, b in zip(colour, want))


def target(s):
    stats = s.sim_stats(CHANNEL)
    return round(float(stats["target"]), 2) if "target" in stats else None


def main():
    with e.TSession("present_train") as s:
        ovit = s.start_ovit()
        app = s.app()
        s.main_window(app)
        s.press(s.wait_node(app, "the direction tab", role="page tab", name="Нечётная горловина"))
        track = s.wait_node(app, "the track tab", role="page tab", name=TRACK_TAB, showing=True)
        s.screenshot("direction")
        if near(tab_colour(s, track), BUSY_BLUE):
            raise e.E2EFailure("an idle track's tab is painted as busy")
        s.press(track)
        box = s.dialog_with_text(app, "Предъявить состав к опробованию?")
        s.screenshot("present-question")
        s.answer(box, "Да")
        e.wait_for("the busy track's tab painted blue", lambda: near(tab_colour(s, track), BUSY_BLUE))

        begin = s.wait_node(app, "Начать осмотр", role="push button", name="Начать осмотр")
        e.wait_for("Начать осмотр enabled", lambda: s.enabled(begin))
        s.screenshot("presented")
        s.press(begin)
        # The inspection begins with blowing: 0,20 МПа on the demo station.
        e.wait_for("the blowing set-point", lambda: target(s) == 2.0, timeout=20)
        sent = int(s.sim_stats(CHANNEL)["cmd20"])

        load = s.wait_node(app, "Зарядка", role="push button", name="Зарядка")
        e.wait_for("Зарядка enabled", lambda: s.enabled(load))
        s.press(load)
        # Charging: 5,0 atm, a set-point of its own on the wire.
        e.wait_for("the charging set-point",
                   lambda: int(s.sim_stats(CHANNEL)["cmd20"]) > sent and target(s) == 5.0, timeout=20)
        e.wait_for("the indicator naming the mode",
                   lambda: s.find(app, role="label", contains="арядка"), timeout=10)
        s.screenshot("charging")

        sent = int(s.sim_stats(CHANNEL)["cmd20"])
        ovit.send_signal(signal.SIGTERM)
        if ovit.wait(timeout=30) != 0:
            raise e.E2EFailure("ovit did not end cleanly")
        final = target(s)
        if final != 5.0 or int(s.sim_stats(CHANNEL)["cmd20"]) <= sent:
            raise e.E2EFailure("the busy channel was left at %s, not the base pressure" % final)
    print("ok")


if __name__ == "__main__":
    e.run(main)
