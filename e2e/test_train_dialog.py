"""A direction where every channel serves every track: the train dialog
offers the tracks, the chosen one names the tab, and the next channel's
dialog no longer offers it; cancelling brings the previous tab back."""

import ovit_e2e as e


def items(s, dialog):
    return [n.name for n in s.walk(dialog) if n.getRoleName() == "list item"]


def presented_page_showing(s, app):
    for n in s.walk(app):
        if n.getRoleName() == "label" and n.name == "Состав предъявлен" and \
                n.getState().contains(e.pyatspi.STATE_SHOWING):
            return True
    return False


def main():
    with e.TSession("train_dialog") as s:
        s.start_ovit()
        app = s.app()
        s.main_window(app)
        s.press(s.wait_node(app, "the direction tab", role="page tab", name="Чётная горловина"))
        s.press(s.wait_node(app, "the first channel tab", role="page tab", name="   1  ", showing=True))
        dialog = s.wait_node(app, "the train dialog", role="dialog", name="Предъявление состава")
        offered = e.wait_for("the tracks", lambda: items(s, dialog))
        if offered != ["Путь №Путь 1", "Путь №Путь 2", "Путь №Путь 3 (ремонтный)"]:
            raise e.E2EFailure("offered %r" % offered)
        s.screenshot("train-dialog")
        s.choose(dialog, "Путь №Путь 2")
        accept = s.wait_node(dialog, "Принять", role="push button", name="Принять")
        e.wait_for("Принять enabled", lambda: s.enabled(accept))
        s.press(accept)
        s.wait_node(app, "the tab named for the track", role="page tab", name="1 || Путь № Путь 2")
        begin = s.wait_node(app, "Начать осмотр", role="push button", name="Начать осмотр")
        e.wait_for("Начать осмотр enabled", lambda: s.enabled(begin))
        s.screenshot("presented")

        s.press(s.wait_node(app, "the second channel tab", role="page tab", name="   2  ", showing=True))
        dialog = s.wait_node(app, "the second train dialog", role="dialog", name="Предъявление состава")
        offered = e.wait_for("the free tracks", lambda: items(s, dialog))
        if offered != ["Путь №Путь 1", "Путь №Путь 3 (ремонтный)"]:
            raise e.E2EFailure("the held track is offered again: %r" % offered)
        s.press(s.wait_node(dialog, "Отмена", role="push button", name="Отмена"))
        e.wait_for("the first channel's page back", lambda: presented_page_showing(s, app))
        e.wait_for("the first channel still selected", lambda: s.enabled(begin))
        s.screenshot("cancelled")
    print("ok")


if __name__ == "__main__":
    e.run(main)
