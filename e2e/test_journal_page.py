"""The journal page on a journal seeded before the start: the dates, the
tests of a chosen date, and moving a day to the archive and back through the
service menu (the counts come from ovitctl, beside the running window)."""
import os
import subprocess

import ovit_e2e as e


def seed(s, day, *trains):
    subprocess.run([os.path.join(e.BIN, "e2e_journalseed"), s.home, day] + list(trains), check=True, timeout=60)


def count(s):
    out = subprocess.run([os.path.join(e.BIN, "ovitctl"), "--home", s.home, "journal", "count"], check=True,
                         capture_output=True, text=True, timeout=60, env=dict(os.environ, OVIT_HOME=s.home))
    return int(out.stdout.strip().splitlines()[-1])


def names(s, root, role):
    return [n.name for n in s.walk(root) if n.getRoleName() == role]


def trains(s, table):
    return sorted(n for n in names(s, table, "table cell") if n.isdigit() and len(n) == 4)


def waited(s, what, condition, timeout=30):
    try:
        return e.wait_for(what, condition, timeout=timeout)
    except e.E2EFailure:
        s.screenshot("failed")
        raise


def main():
    with e.TSession("journal_page") as s:
        seed(s, "01.03.2025", "1001", "1002")
        seed(s, "05.03.2025", "5001")
        s.start_ovit()
        app = s.app()
        s.main_window(app)
        dates = s.wait_node(app, "the date list", name="Даты опробования", showing=True)
        table = s.wait_node(app, "the test list", name="Журнал опробования тормозов", showing=True)
        e.wait_for("the newest date's tests", lambda: trains(s, table) == ["5001"])
        shown = names(s, dates, "list item")
        if shown != ["05.03.2025", "01.03.2025"]:
            raise e.E2EFailure("dates %r" % shown)
        s.choose(dates, "01.03.2025")
        e.wait_for("the tests of 01.03.2025", lambda: trains(s, table) == ["1001", "1002"])
        s.screenshot("journal-page")
        before = count(s)
        if before != 3:
            raise e.E2EFailure("seeded %d records" % before)

        s.press(s.wait_node(app, "Перенос в Архив", role="menu item", name="Перенос в Архив"))
        dialog = s.wait_node(app, "the range dialog", role="dialog", name="Перенос в архив")
        s.screenshot("archive-range")
        s.answer(dialog, "Применить")
        s.answer(s.dialog_with_text(app, "перенести данные в архив"), "Да")
        # The window reads the journal again once the move has ended; only
        # then does another program look (a reader would hold the move up).
        waited(s, "the page read again", lambda: names(s, dates, "list item") == [])
        if count(s) != 0:
            raise e.E2EFailure("%d records left in the journal" % count(s))

        s.press(s.wait_node(app, "Восстановить из Архива", role="menu item", name="Восстановить из Архива"))
        dialog = s.wait_node(app, "the restore dialog", role="dialog", name="Восстановление из архива")
        s.press(s.wait_node(dialog, "Выбрать все", role="check box", name="Выбрать все"))
        s.screenshot("restore")
        s.answer(dialog, "OK")
        waited(s, "the dates back", lambda: names(s, dates, "list item") == ["05.03.2025", "01.03.2025"])
        if count(s) != before:
            raise e.E2EFailure("%d records after the restore" % count(s))
        s.screenshot("restored")
    print("ok")


if __name__ == "__main__":
    e.run(main)
