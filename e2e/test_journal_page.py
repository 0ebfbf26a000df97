"""The journal page on a journal seeded before the start: the dates, the
tests of a chosen date, completing a test in the record editor, its full
report saved to PDF from the print preview, moving a day to the archive and
back through the service menu, and deleting a test through the pop-up menu
(what the journal holds comes from ovitctl, beside the running window)."""
import os
import subprocess

import ovit_e2e as e
from test_old_journal import pick_file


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


def click(s, node, button=1):
    box = node.queryComponent().getExtents(e.pyatspi.DESKTOP_COORDS)
    x, y = box.x + box.width // 2, box.y + box.height // 2
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", str(button)], check=True,
                   env=dict(os.environ, DISPLAY=":%d" % s.display), timeout=20)


def windows(s):
    """The program's X windows now shown (a pop-up menu is one of them)."""
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "ovit"], capture_output=True,
                         text=True, env=dict(os.environ, DISPLAY=":%d" % s.display), timeout=20)
    return set(out.stdout.split())


POPUP_ITEMS = ["Удалить запись", "Изменить данные поезда"]


def popup_item(s, table, train, item):
    """Chooses the test `train` and `item` of the list's pop-up menu with the
    keyboard (the pop-up is not on the accessibility bus)."""
    cell = s.wait_node(table, "the cell of %s" % train, role="table cell", name=train, showing=True)
    click(s, cell)
    before = windows(s)
    click(s, cell, button=3)
    e.wait_for("the pop-up menu open", lambda: windows(s) - before)
    keys = ["Down"] * (POPUP_ITEMS.index(item) + 1) + ["Return"]
    subprocess.run(["xdotool", "key", "--delay", "60"] + keys, check=True,
                   env=dict(os.environ, DISPLAY=":%d" % s.display), timeout=20)


def info(s, app, caption):
    """The value the page's information panel shows under `caption`."""
    for n in s.walk(app):
        try:
            if n.description == caption and n.getState().contains(e.pyatspi.STATE_SHOWING):
                return (n.name or "").strip()
        except Exception:
            continue
    return None


def record_id(s, day, train):
    for line in s.ovitctl("journal", "list", day).splitlines():
        if "поезд %s" % train in line:
            return line.split("\t")[0]
    raise e.E2EFailure("no record of train %s on %s" % (train, day))


def shown_fields(s, record):
    fields = {}
    for line in s.ovitctl("journal", "show", record).splitlines():
        name, _, value = line.partition(": ")
        fields[name] = value
    return fields


def edit_record(s, app, table):
    """Fills the empty weight of train 1001 in the editor and saves it."""
    record = record_id(s, "01.03.2025", "1001")
    before = shown_fields(s, record)
    popup_item(s, table, "1001", "Изменить данные поезда")
    editor = s.wait_node(app, "the record editor", role="dialog", name="Редактор данных поезда")
    s.type_into(editor, "Вес поезда", "3600")
    s.screenshot("record-editor")
    save = s.wait_node(editor, "Сохранить", role="push button", name="Сохранить")
    e.wait_for("Сохранить enabled", lambda: s.enabled(save))
    s.press(save)
    # Only once the page shows the saved weight has the window written the
    # journal; another program reading it earlier would hold the write up.
    waited(s, "the page showing the weight", lambda: info(s, app, "Вес:") == "3600")
    after = shown_fields(s, record)
    if after.get("Bulk") != "3600":
        raise e.E2EFailure("the journal holds weight %r" % after.get("Bulk"))
    for name in ("AllOs", "TrainNumber", "PressureGo", "PressureEnd", "DensityGo", "TimeBeginWork"):
        if after.get(name) != before.get(name):
            raise e.E2EFailure("%s changed: %r -> %r" % (name, before.get(name), after.get(name)))
    s.screenshot("record-saved")


def print_report(s, app, folder):
    """The selected test's full report, saved to PDF from the preview."""
    s.press(s.wait_node(app, "Единый отчет", role="menu item", name="Единый отчет"))
    preview = s.wait_node(app, "the report preview", role="dialog", name="Предварительный просмотр", timeout=40)
    # A tool button shows its action without the dots.
    s.press(s.wait_node(preview, "Сохранить в PDF", name="Сохранить в PDF"))
    pdf = os.path.join(folder, "report.pdf")
    pick_file(s, app, "Сохранить отчет", pdf, ("Save", "&Save", "Сохранить"))

    def written():
        try:
            with open(pdf, "rb") as f:
                return f.read(5).startswith(b"%PDF")
        except OSError:
            return False
    e.wait_for("the report in PDF", written, timeout=30)
    s.screenshot("report-preview")
    s.press(s.wait_node(preview, "Закрыть", name="Закрыть"))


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
        edit_record(s, app, table)
        s.press(s.wait_node(app, "Комментарии", role="push button", name="Комментарии", showing=True))
        comments = s.wait_node(app, "the comments", role="dialog", name="Комментарии к ремонту")
        s.screenshot("comments")
        s.answer(comments, "Закрыть")
        print_report(s, app, s.work)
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

        s.choose(dates, "01.03.2025")
        e.wait_for("the tests of 01.03.2025", lambda: trains(s, table) == ["1001", "1002"])
        popup_item(s, table, "1002", "Удалить запись")
        s.answer(s.dialog_with_text(app, "Вы действительно хотите удалить запись?"), "Да")
        waited(s, "the test gone from the page", lambda: trains(s, table) == ["1001"])
        if "поезд 1002" in s.ovitctl("journal", "list", "01.03.2025"):
            raise e.E2EFailure("the deleted test is still listed")
    print("ok")


if __name__ == "__main__":
    e.run(main)
