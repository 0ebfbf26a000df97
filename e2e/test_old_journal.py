"""The service menu's old-format items: a hand-made ".mdb" is imported
through the open dialog, then the journal is exported through the save
dialog and mdbtools' own mdb-export reads the rows back."""

import os
import shutil
import subprocess

import ovit_e2e as e


def menu_item(s, app, frame, item):
    def bar_item():
        for n in s.walk(frame):
            try:
                if n.name == "Сервис" and n.getRoleName() in ("menu", "menu item"):
                    return n
            except Exception:
                continue
        return None
    s.press(e.wait_for("the menu Сервис", bar_item))
    s.press(s.wait_node(app, "the item %s" % item, role="menu item", name=item, showing=True))


def pick_file(s, app, caption, path, buttons):
    """Types `path` into the Qt file dialog `caption` and confirms it."""
    dialog = s.wait_node(app, "the file dialog", role="dialog", contains=caption)

    def typed():
        field = None
        for n in s.walk(dialog):
            try:
                if n.getRoleName() in ("text", "entry") and n.getState().contains(e.pyatspi.STATE_EDITABLE) \
                        and n.getState().contains(e.pyatspi.STATE_SHOWING):
                    field = n
            except Exception:
                continue
        if field is None:
            return False
        field.queryEditableText().setTextContents(path)
        return s.text_of(field) == path
    e.wait_for("the file name typed", typed)
    s.screenshot("file-dialog-" + caption)
    for name in buttons:
        b = s.find(dialog, role="push button", name=name)
        if b is not None:
            s.press(b)
            return
    raise e.E2EFailure("no confirm button among %r" % buttons)


def box_text(s, box):
    return " ".join(s.text_of(n) for n in s.walk(box))


def main():
    with e.TSession("old_journal") as s:
        folder = s.work
        source = os.path.join(folder, "old.mdb")
        shutil.copy(os.path.join(e.SOURCE, "journal", "old", "tests", "data", "handmade.mdb"), source)
        s.start_ovit()
        app = s.app()
        try:
            frame = s.main_window(app)
        except e.E2EFailure:
            s.screenshot("no-main-window")
            raise

        # (menu item, file, confirm buttons, what the closing box must say); the
        # hand-made file holds one live row and one deleted.
        target = os.path.join(folder, "new.mdb")
        steps = [("Импорт из Access", source, ("Open", "&Open", "Открыть"), "Импортировано записей: 1"),
                 ("Экспорт в Acess", target, ("Save", "&Save", "Сохранить"), "Экспортировано записей: 1")]
        for item, path, buttons, said in steps:
            menu_item(s, app, frame, item)
            pick_file(s, app, item, path, buttons)
            box = s.dialog_with_text(app, said.split(":")[0] + ":")
            text = box_text(s, box)
            if said not in text:
                raise e.E2EFailure("%s said %r" % (item, text))
            s.screenshot("done-" + item)
            s.answer(box, "OK")

        rows = subprocess.run(["mdb-export", target, "VOKT"], capture_output=True, text=True, timeout=30)
        lines = rows.stdout.strip().splitlines()
        if rows.returncode != 0 or len(lines) != 2 or "Вагон 7" not in lines[1]:
            raise e.E2EFailure("mdb-export read %r" % rows.stdout[:300])
    print("ok")


if __name__ == "__main__":
    e.run(main)
