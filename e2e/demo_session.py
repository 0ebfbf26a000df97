"""The demo's scripted operator session, for machines without a display:
ovit on the simulated demo station under Xvfb, a train presented on track 4,
the train's axles and number typed into the certificate form, blowing,
charging, braking and release, then the train ended and saved: its
certificate goes to the journal and is written as a PDF beside the
screenshots. Last the program is closed the way a shutting-down computer
closes it. Screenshots of every step go to the folder
given as the first argument."""
import os
import signal
import sys
import time

import ovit_e2e as e

CHANNEL = "2:2"
# (button, the mode it starts, seconds to let it run, screenshot name)
STEPS = [
    ("Начать осмотр", "Продувка", 8, "blowing"),
    ("Зарядка", "Зарядка", 15, "charging"),
    ("Торможение", "Торможение", 10, "braking"),
    ("Отпуск", "Отпуск", 10, "release"),
]


def settle_mode(s, app, name, seconds):
    """Lets the mode run a little so the chart shows it (the demo is watched
    afterwards, so real time passes here on purpose)."""
    e.wait_for("the indicator showing %s" % name, lambda: s.find(app, role="label", name=name), timeout=20)
    deadline = time.monotonic() + seconds
    e.wait_for("%s running for a while" % name, lambda: time.monotonic() >= deadline, timeout=seconds + 5)


def press_enabled(s, app, caption):
    button = s.wait_node(app, caption, role="push button", name=caption)
    e.wait_for("%s enabled" % caption, lambda: s.enabled(button), timeout=30)
    s.press(button)


def main(folder):
    os.makedirs(folder, exist_ok=True)
    scenario = os.path.join(e.SOURCE, "sim", "scenarios", "demo-station.ini")
    with e.TSession("demo", scenario=scenario, shots=folder) as s:
        ovit = s.start_ovit()
        app = s.app()
        s.main_window(app)
        s.screenshot("started")
        s.press(s.wait_node(app, "the direction", role="page tab", name="Нечётная горловина"))
        s.press(s.wait_node(app, "track 4", role="page tab", name="Путь № Путь 4", showing=True))
        s.answer(s.dialog_with_text(app, "Предъявить состав к опробованию?"), "Да")
        begin = s.wait_node(app, "Начать осмотр", role="push button", name="Начать осмотр")
        e.wait_for("the train presented", lambda: s.enabled(begin), timeout=20)
        s.screenshot("presented")
        s.type_into(app, "Осей в поезде", "200")
        s.type_into(app, "Номер поезда", "2402")
        for button, mode, seconds, shot in STEPS:
            press_enabled(s, app, button)
            settle_mode(s, app, mode, seconds)
            s.screenshot(shot)
        record = s.save_certificate(app, os.path.join(folder, "certificate.pdf"))
        print("demo: certificate %s saved and written to certificate.pdf" % record)
        ovit.send_signal(signal.SIGTERM)
        code = ovit.wait(timeout=30)
        stats = s.sim_stats(CHANNEL)
        print("demo: ovit closed with code %d; the controller of track 4 was left at %s atm"
              % (code, stats.get("target")))
    print("demo: screenshots in %s" % folder)


if __name__ == "__main__":
    e.run(main, sys.argv[1])
