"""Start on the simulated stand, the single-instance refusal, and SIGTERM
closing the program in order: the simulator sees the base pressure on every
enabled channel, and ovit exits 0."""
import signal

import ovit_e2e as e

# (port:address) of every enabled channel of the demo station, and one
# channel that is switched off in its settings.
ENABLED = ["1:48", "1:49", "1:50", "1:51", "2:2", "2:3", "3:2"]
DISABLED = "1:52"
BASE = 5.0  # PressAfterCloseTrain of the demo station: 0,50 МПа


def main():
    with e.TSession("start_stop") as s:
        ovit = s.start_ovit()
        app = s.app()
        frame = s.main_window(app)
        if "Эмуляция" in frame.name:
            raise e.E2EFailure("emulation with the simulator running: %r" % frame.name)
        s.wait_node(app, "the mode buttons", role="push button", name="Зарядка")
        s.wait_node(app, "the journal tab", role="page tab", name="Журнал")
        s.screenshot("started")

        # A second start shows the error box and no window, and fails.
        second = s.start_ovit()
        box_app = e.wait_for("the second instance's box", lambda: second_box(s))
        s.screenshot("second-instance")
        s.answer(box_app, "OK")
        code = second.wait(timeout=15)
        if code == 0:
            raise e.E2EFailure("the second instance exited 0")

        ovit.send_signal(signal.SIGTERM)
        code = ovit.wait(timeout=30)
        if code != 0:
            raise e.E2EFailure("ovit exited %s after SIGTERM" % code)
        for target in ENABLED:
            stats = s.sim_stats(target)
            if abs(float(stats.get("target", "-1")) - BASE) > 0.01:
                raise e.E2EFailure("%s was left at %s, not the base pressure" % (target, stats.get("target")))
        if "target" in s.sim_stats(DISABLED):
            raise e.E2EFailure("the switched-off channel was driven")
    print("ok")


def second_box(s):
    """The alert of the second ovit, found among the desktop's applications."""
    desktop = e.pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        a = desktop.getChildAtIndex(i)
        if a is None or a.name != "ovit":
            continue
        for n in s.walk(a):
            if n.getRoleName() in ("alert", "dialog") and s.find(n, contains="Экземпляр программы уже запущен"):
                return n
    return None


if __name__ == "__main__":
    e.run(main)
