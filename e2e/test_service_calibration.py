"""Calibration through the service terminal: channel 1's simulated sensor
reads 5 % high; "Автокалибровка" on its panel runs the calibration, "Сохранить"
writes the curve where the channel reads it at start, and after a restart
the panel shows the pipe pressure within 0,05 atm of the simulator's."""
import os

import ovit_e2e as e
import service_steps as steps

CHANNEL = "1:48"  # channel 1 of controller 0


def channel_section(config):
    """The lines of the calibrated channel's section of config.ini (other
    sections have Krt_ keys of their own)."""
    start = config.find(b"[Controler0_Channel0]")
    if start < 0:
        return b""
    end = config.find(b"\n[", start + 1)
    return config[start:] if end < 0 else config[start:end]


def settled_reading(s, terminal):
    """The panel's pressure (МПа shown, atm returned) once the simulator's
    pipe is at 4 atm and the reading has stopped moving, and the pipe's
    pressure then."""
    seen = []

    def step():
        pipe = float(s.sim_stats(CHANNEL).get("pressure", "-1"))
        shown = steps.number(steps.panel_value(s, terminal, 1, 6))
        if shown is None or abs(pipe - 4.0) > 0.02:
            seen.clear()
            return None
        seen.append(shown * 10.0)
        recent = seen[-4:]
        if len(recent) < 4 or max(recent) - min(recent) > 0.005:
            return None
        return recent[-1], pipe
    return e.wait_for("the pipe settled at 4 atm", step, timeout=40, step=0.3)


def hold_at_4(s, terminal):
    """Channel 1 at 4 atm with its PID off, so the pipe sits at the set-point
    whatever the sensor says."""
    panel = steps.panel(s, terminal, 1)
    pid = s.wait_node(panel, "the ПИД box", role="check box", name="ПИД")
    if pid.getState().contains(e.pyatspi.STATE_CHECKED):
        s.press(pid)
        e.wait_for("the PID off", lambda: not pid.getState().contains(e.pyatspi.STATE_CHECKED))
    s.press(s.wait_node(panel, "preset 0,4", role="push button", name="0,4"))
    return panel


def main():
    with e.TSession("service_calibration") as s:
        steps.prepare_station(s)
        # A tight pipe, so the flow settles below the threshold; a sensor 5 % high.
        for line in ("set 48 leak 0", "set 48 sensor 1.05 0"):
            if s.sim_command(line) != "ok":
                raise e.E2EFailure("standsim refused %r" % line)
        ovit, app = steps.start_and_log_in(s)
        terminal = steps.open_terminal(s, app)
        panel = steps.panel(s, terminal, 1)
        s.press(s.wait_node(panel, "Автокалибровка", role="push button", name="Автокалибровка"))
        s.press(s.wait_node(panel, "Калибровать", role="push button", name="Калибровать", showing=True))
        s.screenshot("calibrating")
        save = s.wait_node(panel, "Сохранить", role="push button", name="Сохранить", showing=True)

        def fitted():
            for text in ("Не удалось", "не удалось"):
                if s.find(app, contains=text, showing=True):
                    raise e.E2EFailure("the calibration failed: %s" % s.find(app, contains=text).name)
            return s.enabled(save)
        e.wait_for("the fitted curve", fitted, timeout=90, step=0.5)
        s.press(save)
        e.wait_for("the curve saved", lambda: not s.enabled(save))
        with open(os.path.join(s.home, "config.ini"), "rb") as f:
            if b"Krt_" not in channel_section(f.read()):
                raise e.E2EFailure("no Krt_ keys in the channel's section of config.ini after saving")
        s.screenshot("saved")
        s.press(s.wait_node(panel, "Закрыть", role="push button", name="Закрыть", showing=True))
        steps.stop_ovit(ovit)

        # The next start reads the saved curve.
        ovit, app = steps.start_and_log_in(s)
        terminal = steps.open_terminal(s, app)
        hold_at_4(s, terminal)
        after, pipe = settled_reading(s, terminal)
        s.screenshot("after-restart")
        # Uncorrected, the sensor would read 5 % high: 4,2 atm.
        if abs(after - pipe) > 0.05:
            raise e.E2EFailure("after calibration the panel reads %.3f atm, the pipe is at %.3f" % (after, pipe))
        steps.stop_ovit(ovit)
    print("ok")


if __name__ == "__main__":
    e.run(main)
