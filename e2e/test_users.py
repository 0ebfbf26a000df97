"""The administrator's user list with SignIn on: a user added with a
password logs in by name; a card read on the simulated reader through the
editor becomes that user's key; the log-in a crash left open is closed at the
next start; deleting the user keeps the user's log-ins on record."""
import signal

import ovit_e2e as e
from test_login import login_dialog, open_combo_and_choose, ovitctl, switch_sign_in_on, type_into

ADMIN_PASSWORD = "Admin-2026"
CARD = "0112345678ABCD"
CARD_TEXT = "0112345678ABCD-82"


def log_in(s, app, kind, user=None, password=None):
    dialog = login_dialog(s, app)
    open_combo_and_choose(s, dialog, 0, kind)
    if user:
        open_combo_and_choose(s, dialog, 1, user)
    if password:
        type_into(s, s.wait_node(dialog, "the password", role="password text", showing=True), password)
    s.press(s.wait_node(dialog, "ОК", role="push button", name="ОК"))


def status_user(s, app, shown):
    panel = s.find(app, role="label", name="Пользователь")
    return panel is not None and panel.description == "Пользователь: " + shown


def relogin(s, app, *how):
    s.press(s.wait_node(app, "Смена пользователя", role="menu item", name="Смена пользователя"))
    log_in(s, app, *how)


def open_users(s, app):
    item = s.wait_node(app, "Пользователи", role="menu item", name="Пользователи")
    e.wait_for("Пользователи enabled", lambda: s.enabled(item))
    s.press(item)
    return s.wait_node(app, "the user list", role="dialog", name="Список пользователей", showing=True)


def main():
    with e.TSession("users") as s:
        switch_sign_in_on(s)
        changed = ovitctl(s, "users", "admin-password", stdin=ADMIN_PASSWORD + "\n")
        if changed.returncode != 0:
            raise e.E2EFailure("ovitctl users admin-password: %s" % changed.stderr.decode())
        ovit = s.start_ovit()
        app = s.app()
        log_in(s, app, "Администратор", None, ADMIN_PASSWORD)
        s.main_window(app)
        e.wait_for("the administrator in the status bar", lambda: status_user(s, app, "Администратор"))

        # A new user with a password.
        users = open_users(s, app)
        s.press(s.wait_node(users, "Добавить", role="push button", name="Добавить"))
        editor = s.wait_node(app, "the editor", role="dialog", name="Добавление нового пользователя", showing=True)
        s.type_into(editor, "Фамилия", "Сидоров")
        s.type_into(editor, "Имя", "Сидор")
        s.type_into(editor, "Имя пользователя", "sidorov")
        for field in ("Пароль", "Подтвердите пароль"):
            type_into(s, s.wait_node(editor, field, role="password text", name=field, showing=True), "parol-2")
        s.screenshot("new-user")
        s.press(s.wait_node(editor, "ОК", role="push button", name="ОК"))
        s.wait_node(users, "the new user listed", contains="Сидоров С.", showing=True)

        # The card, read through the editor from the simulated reader.
        if s.sim_command("card present %s" % CARD) != "ok":
            raise e.E2EFailure("the simulator refused the card")
        s.press(s.wait_node(users, "Редактировать", role="push button", name="Редактировать"))
        editor = s.wait_node(app, "the editor", role="dialog", name="Редактирование данных пользователя",
                             showing=True)
        s.press(s.wait_node(editor, "Считать", role="push button", name="Считать"))
        key = s.wait_node(editor, "Ключ доступа", name="Ключ доступа", showing=True)
        e.wait_for("the card's key in the editor", lambda: s.text_of(key) == CARD_TEXT)
        s.screenshot("card-read")
        s.press(s.wait_node(editor, "ОК", role="push button", name="ОК"))
        # One look at the journal once the editor is gone: ovitctl reading it
        # over and over could keep the program from writing.
        e.wait_for("the editor closed", lambda: s.find(app, role="dialog", name="Редактирование данных пользователя",
                                                       showing=True) is None)
        s.wait_node(users, "the list read again", contains="Сидоров С.", showing=True)
        if CARD_TEXT not in s.ovitctl("users", "list"):
            raise e.E2EFailure("the card's key was not stored: %r" % s.ovitctl("users", "list"))
        s.press(s.wait_node(users, "Выход", role="push button", name="Выход"))

        # The new user logs in by name and password.
        relogin(s, app, "Имя/Пароль", "Сидоров С.", "parol-2")
        e.wait_for("the new user in the status bar", lambda: status_user(s, app, "Сидоров С."))
        item = s.wait_node(app, "Пользователи", role="menu item", name="Пользователи")
        if s.enabled(item):
            raise e.E2EFailure("an ordinary user may open the user list")

        # The program dies while the user works: the next start closes the
        # log-in left open.
        ovit.kill()
        ovit.wait(timeout=30)
        ovit = s.start_ovit()
        app = s.app()
        log_in(s, app, "Администратор", None, ADMIN_PASSWORD)
        s.main_window(app)
        e.wait_for("the administrator back", lambda: status_user(s, app, "Администратор"))

        # The administrator deletes the user; the user's log-in stays on record.
        users = open_users(s, app)
        s.wait_node(users, "the user listed", contains="Сидоров С.", showing=True)
        s.press(s.wait_node(users, "Удалить", role="push button", name="Удалить"))
        s.answer(s.dialog_with_text(app, "Вы действительно хотите удалить запись пользователя?"), "Да")
        e.wait_for("the user gone from the list", lambda: s.find(users, contains="Сидоров С.") is None)
        s.screenshot("deleted")
        s.press(s.wait_node(users, "Выход", role="push button", name="Выход"))
        logins = s.ovitctl("journal", "logins", *e.last_two_days())
        rows = [l.split("\t") for l in logins.splitlines() if l.startswith("Сидоров С.")]
        if not rows:
            raise e.E2EFailure("the deleted user's log-in is gone: %r" % logins)
        if any(len(r) < 3 or not r[2] for r in rows):
            raise e.E2EFailure("a log-in left open by the crash was not closed: %r" % logins)
        if "sidorov" in s.ovitctl("users", "list"):
            raise e.E2EFailure("the deleted user is still listed")

        ovit.send_signal(signal.SIGTERM)
        if ovit.wait(timeout=30) != 0:
            raise e.E2EFailure("ovit did not end in order")
    print("ok")


if __name__ == "__main__":
    e.run(main)
