"""A whole train on the certificate form: present it on a track, type the
axles and the locomotive, charge, end and save; the journal then holds the
certificate with its track, axles, times and samples, and ovitctl writes it
as a PDF."""
import os

import ovit_e2e as e

TRACK_TAB = "Путь № Путь 4"
CHANNEL = "2:2"  # COM2, the controller of track 4


def target(s):
    stats = s.sim_stats(CHANNEL)
    return round(float(stats["target"]), 2) if "target" in stats else None


def main():
    with e.TSession("certificate") as s:
        ovit = s.start_ovit()
        # A machine busy with other builds may take a while to show the window.
        app = s.app(timeout=90)
        s.main_window(app, timeout=90)
        s.press(s.wait_node(app, "the direction tab", role="page tab", name="Нечётная горловина"))
        s.press(s.wait_node(app, "the track tab", role="page tab", name=TRACK_TAB, showing=True))
        s.answer(s.dialog_with_text(app, "Предъявить состав к опробованию?"), "Да")

        begin = s.wait_node(app, "Начать осмотр", role="push button", name="Начать осмотр")
        e.wait_for("Начать осмотр enabled", lambda: s.enabled(begin))
        s.press(begin)
        e.wait_for("the blowing set-point", lambda: target(s) == 2.0, timeout=20)

        s.type_into(app, "Осей в поезде", "200")
        s.type_into(app, "Номер поезда", "2402")
        s.type_into(app, "Серия локомотива", "2ЭС6")
        s.screenshot("form-typed")

        load = s.wait_node(app, "Зарядка", role="push button", name="Зарядка")
        e.wait_for("Зарядка enabled", lambda: s.enabled(load))
        s.press(load)
        e.wait_for("the charging set-point", lambda: target(s) == 5.0, timeout=20)
        s.screenshot("form-charging")

        # Braking by the default step and the release back to the charge;
        # the memo keeps a line for each mode.
        brake = s.wait_node(app, "Торможение", role="push button", name="Торможение")
        e.wait_for("Торможение enabled", lambda: s.enabled(brake))
        s.press(brake)
        e.wait_for("the braking set-point", lambda: target(s) == 4.4, timeout=20)
        release = s.wait_node(app, "Отпуск", role="push button", name="Отпуск")
        e.wait_for("Отпуск enabled", lambda: s.enabled(release))
        s.press(release)
        e.wait_for("the release set-point", lambda: target(s) == 5.0, timeout=20)
        memo = s.wait_node(app, "the memo", role="text", name="Диагностическая информация")
        for line in ("Зарядка", "Торможение", "Отпуск"):
            e.wait_for("the memo line %s" % line, lambda: (") " + line) in s.text_of(memo))
        s.screenshot("form-released")

        pdf = os.path.join(s.shots, "certificate.pdf")
        record = s.save_certificate(app, pdf)
        shown = s.ovitctl("journal", "show", record)
        for field, value in (("AllOs", "200"), ("TrainNumber", "2402"), ("LocoSeries", "2ЭС6"),
                             ("Way", "Путь 4")):
            if "%s: %s\n" % (field, value) not in shown:
                raise e.E2EFailure("the record lacks %s %s:\n%s" % (field, value, shown))
        for field in ("TimeBeginWork", "TimeEndWork", "DatePresentTrain"):
            if "%s: \n" % field in shown:
                raise e.E2EFailure("the record has no %s:\n%s" % (field, shown))
        samples = [l for l in shown.splitlines() if l.startswith("Точек записи: ")]
        if not samples or int(samples[0].split(": ")[1]) == 0:
            raise e.E2EFailure("the record has no samples:\n%s" % shown)

        ovit.terminate()
        ovit.wait(timeout=30)
    print("ok")


if __name__ == "__main__":
    e.run(main)
