"""The log-in gate with SignIn on: a wrong password shows "Ошибка авторизации"
and the dialog stays; the right one opens the main window with the user in
the status bar and a login row in the journal; a card applied to the
simulated reader logs its owner in; cancelling the first log-in (or SIGTERM
while it waits) ends the program with the stand left at its base pressure."""
import os
import signal
import subprocess

import ovit_e2e as e

CAPTION = "Вход в сисему ВОКТ"
KEY = "01A2B3C4D5E6F7"
KEY_TEXT = "01A2B3C4D5E6F7-85"
ENABLED = ["1:48", "1:49", "1:50", "1:51", "2:2", "2:3", "3:2"]
BASE = 5.0


def switch_sign_in_on(s):
    path = os.path.join(s.home, "config.ini")
    with open(path, "rb") as f:
        data = f.read()
    if b"SignIn=0" not in data:
        raise e.E2EFailure("the demo station has no SignIn=0 line")
    with open(path, "wb") as f:
        f.write(data.replace(b"SignIn=0", b"SignIn=1"))


def ovitctl(s, *args, stdin=""):
    env = dict(os.environ, OVIT_HOME=s.home, OVIT_COM_DIR=s.ports)
    return subprocess.run([os.path.join(e.BIN, "ovitctl")] + list(args), input=stdin.encode(), env=env,
                          capture_output=True, timeout=60)


def type_into(s, node, text):
    """Clicks into the field, clears it and types, as the operator does (a
    password field shows nothing of its text to the accessibility bus)."""
    box = node.queryComponent().getExtents(e.pyatspi.DESKTOP_COORDS)
    env = dict(os.environ, DISPLAY=":%d" % s.display)
    subprocess.run(["xdotool", "mousemove", str(box.x + box.width // 2), str(box.y + box.height // 2), "click", "1"],
                   check=True, env=env, timeout=20)
    e.wait_for("the field focused", lambda: node.getState().contains(e.pyatspi.STATE_FOCUSED))
    subprocess.run(["xdotool", "key", "ctrl+a", "BackSpace"], check=True, env=env, timeout=20)
    subprocess.run(["xdotool", "type", "--delay", "20", text], check=True, env=env, timeout=20)


def login_dialog(s, app):
    """The log-in dialog; a station whose journal has no mirror yet first
    says it could not restore one: that box is answered on the way."""
    def step():
        for n in s.walk(app, limit=3):
            try:
                if n.getRoleName() == "dialog" and (n.name or "").startswith(CAPTION):
                    return n
                if n.getRoleName() == "alert" and s.find(n, contains="Не удалось восстановить файл базы данных"):
                    s.press(s.find(n, role="push button", name="OK"))
            except Exception:
                continue
        return None
    return e.wait_for("the log-in dialog", step, 30)


def open_combo_and_choose(s, dialog, index, item):
    """Picks `item` in the dialog's combo box number `index` (0: the kind of
    log-in, 1: the user) with real clicks."""
    def combo():
        boxes = [n for n in s.walk(dialog) if n.getRoleName() == "combo box"]
        return boxes[index] if len(boxes) > index else None
    box = e.wait_for("combo box %d" % index, combo).queryComponent().getExtents(e.pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", str(box.x + box.width // 2), str(box.y + box.height // 2), "click", "1"],
                   check=True, env=dict(os.environ, DISPLAY=":%d" % s.display), timeout=20)
    s.choose(s.app(), item)
    e.wait_for("%r chosen" % item, lambda: combo().name == item)


def status_label_showing(s, dialog):
    return s.find(dialog, role="label", name="Ошибка авторизации", showing=True)


def user_panel(s, app):
    panel = s.find(app, role="label", name="Пользователь")
    return panel is not None and panel.description == "Пользователь: Иванов И.И."


def start_ovit(s):
    return s.start_ovit()


def stop_ovit(ovit):
    ovit.send_signal(signal.SIGTERM)
    code = ovit.wait(timeout=30)
    if code != 0:
        raise e.E2EFailure("ovit exited %s after SIGTERM" % code)


def main():
    with e.TSession("login") as s:
        switch_sign_in_on(s)
        added = ovitctl(s, "users", "add", "ivanov", "Иванов", "Иван", "Иванович", stdin="parol-1\n")
        if added.returncode != 0:
            raise e.E2EFailure("ovitctl users add: %s" % added.stderr.decode())

        # By name and password: a wrong password first.
        ovit = start_ovit(s)
        app = s.app()
        dialog = login_dialog(s, app)
        s.screenshot("login")
        open_combo_and_choose(s, dialog, 1, "Иванов И.И.")
        password = s.wait_node(dialog, "the password", role="password text", showing=True)
        type_into(s, password, "wrong")
        s.press(s.wait_node(dialog, "ОК", role="push button", name="ОК"))
        e.wait_for("Ошибка авторизации", lambda: status_label_showing(s, dialog))
        s.screenshot("wrong-password")
        if s.find(app, role="frame", contains="ВОКТ", showing=True):
            raise e.E2EFailure("the main window opened after a wrong password")

        type_into(s, password, "parol-1")
        s.press(s.wait_node(dialog, "ОК", role="push button", name="ОК"))
        s.main_window(app)
        s.screenshot("logged-in")
        e.wait_for("the user in the status bar", lambda: user_panel(s, app))
        logins = ovitctl(s, "journal", "logins", *e.last_two_days())
        if "Иванов И.И." not in logins.stdout.decode():
            raise e.E2EFailure("no login row: %r %r" % (logins.stdout.decode(), logins.stderr.decode()))

        # "Смена пользователя": logged out at once, and the new log-in cannot be cancelled.
        s.press(s.wait_node(app, "Смена пользователя", role="menu item", name="Смена пользователя"))
        dialog = login_dialog(s, app)
        e.wait_for("the user gone from the status bar",
                   lambda: s.find(app, role="label", name="Пользователь").description == "Пользователь:")
        cancel = s.wait_node(dialog, "Отмена", role="push button", name="Отмена")
        if s.enabled(cancel):
            raise e.E2EFailure("a relogin can be cancelled")
        s.screenshot("relogin")
        open_combo_and_choose(s, dialog, 1, "Иванов И.И.")
        type_into(s, s.wait_node(dialog, "the password", role="password text", showing=True), "parol-1")
        s.press(s.wait_node(dialog, "ОК", role="push button", name="ОК"))
        e.wait_for("the user back in the status bar", lambda: user_panel(s, app))
        stop_ovit(ovit)

        # The card: given to the user through the reader, then used to log in.
        if s.sim_command("card present %s" % KEY) != "ok":
            raise e.E2EFailure("the simulator refused the card")
        carded = ovitctl(s, "users", "card", "ivanov")
        if carded.returncode != 0 or KEY_TEXT not in carded.stdout.decode():
            raise e.E2EFailure("ovitctl users card: %r %r" % (carded.stdout.decode(), carded.stderr.decode()))
        starts_before = s.sim_command("card log").split().count("A")
        ovit = start_ovit(s)
        app = s.app()
        dialog = login_dialog(s, app)
        open_combo_and_choose(s, dialog, 0, "Блок авторизации")
        s.press(s.wait_node(dialog, "ОК", role="push button", name="ОК"))
        s.main_window(app)
        e.wait_for("the card's owner in the status bar", lambda: user_panel(s, app))
        s.screenshot("card-login")
        if s.sim_command("card log").split().count("A") != starts_before + 1:
            raise e.E2EFailure("the reader was not asked for the key: %r" % s.sim_command("card log"))
        stop_ovit(ovit)

        # Cancelling the first log-in ends the program, the stand stopped in order.
        ovit = start_ovit(s)
        app = s.app()
        dialog = login_dialog(s, app)
        s.press(s.wait_node(dialog, "Отмена", role="push button", name="Отмена"))
        code = ovit.wait(timeout=30)
        if code != 0:
            raise e.E2EFailure("cancelling the log-in ended ovit with %s" % code)
        for target in ENABLED:
            stats = s.sim_stats(target)
            if abs(float(stats.get("target", "-1")) - BASE) > 0.01:
                raise e.E2EFailure("%s was left at %s, not the base pressure" % (target, stats.get("target")))

        # A computer shutting down while the dialog waits: the program ends in order.
        ovit = start_ovit(s)
        login_dialog(s, s.app())
        stop_ovit(ovit)
    print("ok")


if __name__ == "__main__":
    e.run(main)
