"""Steps the service terminal's window tests share: a station with log-ins
and a service password, the log-in, opening the terminal through the
password box, and reading a channel panel."""
import os
import subprocess

import ovit_e2e as e
import test_login as login

PASSWORD = "servis-1"
USER = "Иванов И.И."


def prepare_station(s):
    """Log-ins on, one user, and a service password. The password is written
    as an older program kept it (plain); the first use replaces it by its
    Argon2id hash, which the test checks."""
    login.switch_sign_in_on(s)
    path = os.path.join(s.home, "config.ini")
    with open(path, "rb") as f:
        data = f.read()
    if b"[VOKT]\r\n" not in data:
        raise e.E2EFailure("the demo station has no [VOKT] section")
    with open(path, "wb") as f:
        f.write(data.replace(b"[VOKT]\r\n", b"[VOKT]\r\nServicePassword=" + PASSWORD.encode() + b"\r\n", 1))
    added = login.ovitctl(s, "users", "add", "ivanov", "Иванов", "Иван", "Иванович", stdin="parol-1\n")
    if added.returncode != 0:
        raise e.E2EFailure("ovitctl users add: %s" % added.stderr.decode())


def stored_password(s):
    with open(os.path.join(s.home, "config.ini"), "rb") as f:
        for line in f.read().split(b"\r\n"):
            if line.startswith(b"ServicePassword="):
                return line.split(b"=", 1)[1].decode()
    return ""


def start_and_log_in(s):
    ovit = s.start_ovit()
    app = s.app()
    dialog = login.login_dialog(s, app)
    login.open_combo_and_choose(s, dialog, 1, USER)
    login.type_into(s, s.wait_node(dialog, "the password", role="password text", showing=True), "parol-1")
    s.press(s.wait_node(dialog, "ОК", role="push button", name="ОК"))
    s.main_window(app)
    return ovit, app


def open_terminal(s, app):
    s.press(s.wait_node(app, "Настройка", role="menu item", name="Настройка"))
    box = s.wait_node(app, "the service password box", role="dialog", name="Введите пароль")
    login.type_into(s, s.wait_node(box, "Пароль", role="password text", showing=True), PASSWORD)
    s.press(s.wait_node(box, "OK", role="push button", name="OK"))
    # A window of the main window's: the bus lists it under the main frame.
    return s.wait_node(app, "the service terminal", name="Настройки", showing=True)


def panel(s, terminal, number):
    return s.wait_node(terminal, "panel Канал %d" % number, role="panel", name="Канал %d" % number, showing=True)


def panel_value(s, terminal, number, row):
    """The value in `row` (0 "Канал" ... 6 "Д.тм") of channel panel `number`."""
    table = s.wait_node(terminal, "the readings of channel %d" % number, name="Показания канала %d" % number,
                        showing=True)
    return table.queryTable().getAccessibleAt(row, 1).name or ""


def number(text):
    try:
        return float(text.replace(",", "."))
    except ValueError:
        return None


def stop_ovit(ovit):
    login.stop_ovit(ovit)


def close_terminal(s, terminal):
    """Closes the terminal with Ctrl+W, clicked into first (no window
    manager draws a close button under Xvfb)."""
    box = terminal.queryComponent().getExtents(e.pyatspi.DESKTOP_COORDS)
    env = dict(os.environ, DISPLAY=":%d" % s.display)
    subprocess.run(["xdotool", "mousemove", str(box.x + box.width // 2), str(box.y + box.height - 40), "click", "1",
                    "key", "ctrl+w"], check=True, env=env, timeout=20)
