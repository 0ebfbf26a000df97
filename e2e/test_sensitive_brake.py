"""The demo station's train with a sensitive brake (track 2, wagon 23 in the
scenario), inspected with the portable blocks: the integrity check measures
the brake wave from the tail, a braking the wave from the head, and the
sensitive-brake search then finds the brake's wagon from the times its wave
reaches the two blocks. The memo and the saved certificate name the wagon,
within one wagon of the model's.

A 60-wagon train takes a minute or more to charge through its pipe after
each test that drew it down. To spend the run on the search and not on
waiting for air: after the blowing, after the integrity check and for the
search's raised charge the test's train is charged at once (the simulator
fills the whole pipe), its brake at wagon 23 is more sensitive than the
scenario's (it applies 0.06 atm below its charge rather than 0.15), and the
station lets a pressure count as settled 10 s after a mode switch rather
than 30."""
import os
import re
import tempfile

import ovit_e2e as e
import radio_steps as r

TRACK = "Путь 2"
CHANNEL_TAB = "   2  "
CHANNEL = "1:49"
SENSITIVE_WAGON = 23
FOUND = re.compile(r"Самопроизвольное срабатывание тормоза у вагона №(\d+)")


def charge_train(s, atm):
    """The whole train at `atm` at once, with its leak's gradient."""
    if s.sim_command("set %s pressure %.2f" % (CHANNEL, atm)) != "ok":
        raise e.E2EFailure("the simulator did not charge the train")


def shaped_scenario(folder):
    """The demo scenario with a more sensitive brake on track 2."""
    with open(os.path.join(e.SOURCE, "sim", "scenarios", "demo-station.ini"), encoding="utf-8") as f:
        text = f.read()
    brake = "SensitiveBrake = %d\n" % SENSITIVE_WAGON
    if brake not in text:
        raise e.E2EFailure("the demo scenario has no sensitive brake at wagon %d" % SENSITIVE_WAGON)
    path = os.path.join(folder, "sensitive.ini")
    with open(path, "w", encoding="utf-8") as f:
        f.write(text.replace(brake, brake + "SensitiveDrop = 0.06\n", 1))
    return path


def quick_settling(s):
    """The station's settling time after a mode switch, cut to 10 s (an
    ASCII line of the Windows-1251 file)."""
    path = os.path.join(s.home, "config.ini")
    with open(path, "rb") as f:
        text = f.read()
    if b"TimeStability=30" not in text:
        raise e.E2EFailure("the station's TimeStability is not 30")
    with open(path, "wb") as f:
        f.write(text.replace(b"TimeStability=30", b"TimeStability=10", 1))


def main():
    with tempfile.TemporaryDirectory() as folder, \
            e.TSession("sensitive_brake", scenario=shaped_scenario(folder)) as s:
        quick_settling(s)
        ovit = s.start_ovit()
        app = s.app(timeout=90)
        s.main_window(app, timeout=90)
        r.present(s, app, CHANNEL_TAB, TRACK)
        r.radio_on(s, app)
        s.type_into(app, "Осей в поезде", "240")  # 60 wagons
        r.press_enabled(s, app, "Начать осмотр")
        r.bind_blocks(s, app, 1, 2, 2)
        r.charge_after_blowing(s, app, CHANNEL)
        # The integrity check needs a charged train; once its tail is in
        # norm the stand says so, and the inspector goes on.
        charge_train(s, 5.0)
        s.answer(s.dialog_with_text(app, "Давление в хвосте в пределах нормативного", timeout=30), "OK")
        memo = s.wait_node(app, "the memo", role="text", name="Диагностическая информация", showing=True)
        # The charge after the blowing can set the sensitive brake off by
        # itself (its wagon's pipe still falls while the head already
        # rises), depending on how the run's moments fall: the inspector
        # resets its waves like any other before the integrity check. The
        # whole-train charge above has released it.
        r.reset_waves(s, app)

        r.switch(s, app, "Целостность", True)
        e.wait_for("the wave speed from the tail", lambda: "Скорость ТВ от хвоста к голове" in s.text_of(memo),
                   timeout=60)
        r.switch(s, app, "Целостность", False)
        # The vented tail refilled: the brakes the valve applied release.
        charge_train(s, 5.0)
        r.step("integrity: the tail-to-head speed")

        # A braking measures the wave from the head.
        r.reset_waves(s, app)
        before = s.text_of(memo).count("Скорость ТВ")
        r.press_enabled(s, app, "Торможение")
        e.wait_for("the braking set-point", lambda: r.target(s, CHANNEL) == 4.4, timeout=20)
        e.wait_for("the wave speed from the head", lambda: s.text_of(memo).count("Скорость ТВ") > before,
                   timeout=30)
        r.press_enabled(s, app, "Отпуск")
        e.wait_for("the release set-point", lambda: r.target(s, CHANNEL) == 5.0, timeout=20)
        r.reset_waves(s, app)
        r.step("braking: the head-to-tail speed")

        r.press_enabled(s, app, "Провокация ЧТ")
        # The search first charges the train above its pressure, so that the
        # slow fall that follows starts from a settled pipe.
        e.wait_for("the raised set-point", lambda: r.target(s, CHANNEL) == 5.7, timeout=20)
        charge_train(s, 5.7)
        r.step("the search's raised charge")
        found = e.wait_for("the sensitive brake found", lambda: FOUND.search(s.text_of(memo)), timeout=120, step=1)
        wagon = int(found.group(1))
        r.step("found at wagon %d" % wagon)
        s.screenshot("found")
        if abs(wagon - SENSITIVE_WAGON) > 1:
            raise e.E2EFailure("the sensitive brake found at wagon %d, the model's is %d" % (wagon, SENSITIVE_WAGON))

        record = s.save_certificate(app, os.path.join(s.shots, "certificate.pdf"))
        shown = s.ovitctl("journal", "show", record)
        # The findings field keeps each finding as its mark and wagon.
        if not re.search(r"^Aching: .*ЧТ%d;" % wagon, shown, re.M):
            raise e.E2EFailure("the record does not name wagon %d:\n%s" % (wagon, shown))
        ovit.terminate()
        ovit.wait(timeout=30)
    print("ok")


if __name__ == "__main__":
    e.run(main)
