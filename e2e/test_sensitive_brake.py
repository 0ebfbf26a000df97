"""The demo station's train with a sensitive brake (track 2, wagon 23 in the
scenario), inspected with the portable blocks: the integrity check measures
the brake wave from the tail, a braking the wave from the head, and the
sensitive-brake search then finds the brake's wagon from the times its wave
reaches the two blocks. The memo and the saved certificate name the wagon,
within one wagon of the model's."""
import os
import re

import ovit_e2e as e
import radio_steps as r

TRACK = "Путь 2"
CHANNEL_TAB = "   2  "
CHANNEL = "1:49"
SENSITIVE_WAGON = 23
FOUND = re.compile(r"Самопроизвольное срабатывание тормоза у вагона №(\d+)")


def main():
    scenario = os.path.join(e.SOURCE, "sim", "scenarios", "demo-station.ini")
    with e.TSession("sensitive_brake", scenario=scenario) as s:
        ovit = s.start_ovit()
        app = s.app(timeout=90)
        s.main_window(app, timeout=90)
        r.present(s, app, CHANNEL_TAB, TRACK)
        r.radio_on(s, app)
        s.type_into(app, "Осей в поезде", "240")  # 60 wagons
        r.press_enabled(s, app, "Начать осмотр")
        r.bind_blocks(s, app, 1, 2, 2)
        r.charge_after_blowing(s, app, CHANNEL)
        memo = s.wait_node(app, "the memo", role="text", name="Диагностическая информация", showing=True)

        r.switch(s, app, "Целостность", True)
        e.wait_for("the wave speed from the tail", lambda: "Скорость ТВ от хвоста к голове" in s.text_of(memo),
                   timeout=60)
        r.switch(s, app, "Целостность", False)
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
        found = e.wait_for("the sensitive brake found", lambda: FOUND.search(s.text_of(memo)), timeout=420, step=1)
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
