"""A train inspected with the portable blocks on the demo station: present
it on track 1, switch the radio on, begin, bind the head and tail blocks in
the block dialog (the simulator's radio server binds them to the track),
charge, check the integrity by the tail valve's wave, check the density,
brake, release, end and save. The journal then holds the certificate with
its track, axles, times, samples and density, and ovitctl writes it as a
PDF."""
import os

import ovit_e2e as e
import radio_steps as r

TRACK = "Путь 1"
CHANNEL_TAB = "   1  "
CHANNEL = "1:48"  # COM1, the first channel of the five-channel controller
HEAD, TAIL = 1, 2


def main():
    scenario = os.path.join(e.SOURCE, "sim", "scenarios", "demo-station.ini")
    with e.TSession("certificate_radio", scenario=scenario) as s:
        # A leakier train than the scenario's: the density check then takes
        # half a minute instead of a minute and a half.
        if s.sim_command("set %s leak 160" % CHANNEL) != "ok":
            raise e.E2EFailure("the simulator took no leak")
        ovit = s.start_ovit()
        app = s.app(timeout=90)
        s.main_window(app, timeout=90)
        r.present(s, app, CHANNEL_TAB, TRACK)
        r.radio_on(s, app)
        s.type_into(app, "Осей в поезде", "400")
        s.type_into(app, "Номер поезда", "2404")
        r.step("presented, radio on")

        r.press_enabled(s, app, "Начать осмотр")
        bound = r.bind_blocks(s, app, HEAD, TAIL, 1)
        r.step("blocks bound: " + bound)
        r.charge_after_blowing(s, app, CHANNEL)
        r.step("charging, waves reset")

        r.switch(s, app, "Целостность", True)
        tmp = s.wait_node(app, "ТМП", role="check box", name="ТМП", showing=True)
        e.wait_for("the integrity found (ТМП)", lambda: r.checked(tmp), timeout=60)
        if "VALVE" not in s.sim_command("radio log"):
            raise e.E2EFailure("the tail valve was never opened: %s" % s.sim_command("radio log"))
        memo = s.wait_node(app, "the memo", role="text", name="Диагностическая информация", showing=True)
        for line in ("Проверка целостности", "Регистрация тормозной волны Головной датчик"):
            e.wait_for("the memo line %s" % line, lambda: line in s.text_of(memo))
        s.screenshot("integrity")
        r.step("integrity found")
        r.switch(s, app, "Целостность", False)

        # Straight after the valve the leaks have not settled yet: the form
        # asks whether to check the density with a mark, and is told yes.
        density = s.wait_node(app, "Плотность", role="check box", name="Плотность")
        e.wait_for("Плотность enabled", lambda: s.enabled(density), timeout=20)
        s.press(density)

        def started_or_asked():
            if r.checked(density):
                return True
            asked = s.find(app, contains="не стабилизировались")
            if asked is not None:
                s.answer(s.dialog_with_text(app, "не стабилизировались"), "Да")
            return False
        e.wait_for("the density check started", started_or_asked, timeout=20, step=0.3)
        r.step("density started")
        e.wait_for("the density check over", lambda: not r.checked(density), timeout=95, step=0.5)
        s.screenshot("density")
        r.step("density checked")

        r.press_enabled(s, app, "Торможение")
        e.wait_for("the braking set-point", lambda: r.target(s, CHANNEL) == 4.4, timeout=20)
        r.press_enabled(s, app, "Отпуск")
        e.wait_for("the release set-point", lambda: r.target(s, CHANNEL) == 5.0, timeout=20)

        record = s.save_certificate(app, os.path.join(s.shots, "certificate.pdf"))
        r.step("saved")
        shown = s.ovitctl("journal", "show", record)
        # TMP -1: the brake pipe was found whole.
        for field, value in (("AllOs", "400"), ("TrainNumber", "2404"), ("Way", TRACK), ("TMP", "-1")):
            if "%s: %s\n" % (field, value) not in shown:
                raise e.E2EFailure("the record lacks %s %s:\n%s" % (field, value, shown))
        for field in ("TimeBeginWork", "TimeEndWork", "DensityGo"):
            if "%s: \n" % field in shown or "%s: " % field not in shown:
                raise e.E2EFailure("the record has no %s:\n%s" % (field, shown))
        for series in ("Точек записи", "Точек головного блока", "Точек хвостового блока"):
            counts = [l for l in shown.splitlines() if l.startswith(series + ": ")]
            if not counts or int(counts[0].split(": ")[1]) == 0:
                raise e.E2EFailure("the record has no %s:\n%s" % (series, shown))
        listed = [l for l in s.stored_rows() if l.startswith(record + "\t")]
        if not listed or "путь " + TRACK not in listed[0] or "осей 400" not in listed[0]:
            raise e.E2EFailure("journal list shows the record as %r" % listed)

        ovit.terminate()
        ovit.wait(timeout=30)
    print("ok")


if __name__ == "__main__":
    e.run(main)
