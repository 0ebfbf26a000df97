"""The service terminal as a service engineer meets it: "Сервис → Настройка"
asks the service password (kept as an Argon2id hash once used), a preset on
channel 1 drives the simulated controller there and the pipe follows, and
closing the terminal leaves the channel at the base pressure."""
import ovit_e2e as e
import service_steps as steps

BASE = 5.0      # PressAfterCloseTrain of the demo station: 0,50 МПа
CHANNEL = "1:48"  # channel 1 of controller 0


def main():
    with e.TSession("service_terminal") as s:
        steps.prepare_station(s)
        ovit, app = steps.start_and_log_in(s)
        terminal = steps.open_terminal(s, app)
        s.screenshot("terminal")
        if not steps.stored_password(s).startswith("$argon2id$"):
            raise e.E2EFailure("the service password was not stored as its hash")

        panel = steps.panel(s, terminal, 1)
        s.press(s.wait_node(panel, "preset 0,4", role="push button", name="0,4"))
        e.wait_for("the controller's set-point 4 atm",
                   lambda: abs(float(s.sim_stats(CHANNEL).get("target", "-1")) - 4.0) < 0.01)
        e.wait_for("the pipe at 4 atm",
                   lambda: abs(float(s.sim_stats(CHANNEL).get("pressure", "-1")) - 4.0) < 0.1, timeout=30)
        e.wait_for("the panel showing about 0,4 МПа",
                   lambda: abs((steps.number(steps.panel_value(s, terminal, 1, 6)) or 0) - 0.4) < 0.02)
        s.screenshot("channel-at-4")

        steps.close_terminal(s, terminal)
        e.wait_for("the terminal closed", lambda: s.find(app, name="Настройки", showing=True) is None)
        e.wait_for("the base pressure after closing",
                   lambda: abs(float(s.sim_stats(CHANNEL).get("target", "-1")) - BASE) < 0.01)
        s.screenshot("closed")
        steps.stop_ovit(ovit)
    print("ok")


if __name__ == "__main__":
    e.run(main)
