"""A whole train on the certificate form: present it on a track, type the
axles and the locomotive, charge, end and save; the journal then holds the
certificate with its track, axles, times and samples, and ovitctl writes it
as a PDF."""
import datetime
import os
import subprocess

import ovit_e2e as e

TRACK_TAB = "Путь № Путь 4"
CHANNEL = "2:2"  # COM2, the controller of track 4


def target(s):
    stats = s.sim_stats(CHANNEL)
    return round(float(stats["target"]), 2) if "target" in stats else None


def type_into(s, app, name, text):
    node = s.wait_node(app, name, name=name, showing=True)
    node.queryEditableText().setTextContents(text)
    e.wait_for("%s reads %r" % (name, text), lambda: s.text_of(node) == text)


def ovitctl(s, *args):
    out = subprocess.run([os.path.join(e.BIN, "ovitctl"), "--home", s.home] + list(args),
                         capture_output=True, text=True, timeout=60)
    if out.returncode != 0:
        raise e.E2EFailure("ovitctl %s: %s" % (" ".join(args), out.stderr))
    return out.stdout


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

        type_into(s, app, "Осей в поезде", "200")
        type_into(s, app, "Номер поезда", "2402")
        s.screenshot("form-typed")

        load = s.wait_node(app, "Зарядка", role="push button", name="Зарядка")
        e.wait_for("Зарядка enabled", lambda: s.enabled(load))
        s.press(load)
        e.wait_for("the charging set-point", lambda: target(s) == 5.0, timeout=20)
        s.screenshot("form-charging")

        s.press(s.wait_node(app, "Закончить", role="push button", name="Закончить"))
        s.answer(s.dialog_with_text(app, "Сохранить данные в журнале работы?"), "Да")
        preview = s.wait_node(app, "the certificate preview", role="dialog", name="Предварительный просмотр")
        s.screenshot("form-preview")
        s.press(s.wait_node(preview, "Закрыть", name="Закрыть"))

        today = datetime.date.today().strftime("%d.%m.%Y")
        rows = e.wait_for("the certificate in the journal",
                          lambda: [l for l in ovitctl(s, "journal", "list", today).splitlines() if l.strip()],
                          timeout=30)
        record = rows[-1].split("\t")[0]
        shown = ovitctl(s, "journal", "show", record)
        for field, value in (("AllOs", "200"), ("TrainNumber", "2402"), ("Way", "Путь 4")):
            if "%s: %s\n" % (field, value) not in shown:
                raise e.E2EFailure("the record lacks %s %s:\n%s" % (field, value, shown))
        for field in ("TimeBeginWork", "TimeEndWork", "DatePresentTrain"):
            if "%s: \n" % field in shown:
                raise e.E2EFailure("the record has no %s:\n%s" % (field, shown))
        samples = [l for l in shown.splitlines() if l.startswith("Точек записи: ")]
        if not samples or int(samples[0].split(": ")[1]) == 0:
            raise e.E2EFailure("the record has no samples:\n%s" % shown)

        pdf = os.path.join(s.shots, "certificate.pdf")
        ovitctl(s, "report", "full", record, "--pdf", pdf)
        with open(pdf, "rb") as f:
            if not f.read(5).startswith(b"%PDF"):
                raise e.E2EFailure("ovitctl wrote no PDF")
        ovit.terminate()
        ovit.wait(timeout=30)
    print("ok")


if __name__ == "__main__":
    e.run(main)
