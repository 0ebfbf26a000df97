"""No simulator: the ports question, "Да", and the window says it emulates."""

import ovit_e2e as e


def main():
    with e.TSession("emulation", with_sim=False) as s:
        s.start_ovit()
        app = s.app()
        box = s.dialog_with_text(app, "Не удалось открыть порт(ы) COM")
        text = " ".join(n.name or "" for n in s.walk(box))
        if "Доступна работа с журналом и эмуляция. Продолжить?" not in text:
            raise e.E2EFailure("unexpected question: %r" % text)
        s.screenshot("ports-question")
        s.answer(box, "Да")
        frame = s.main_window(app, " - Эмуляция")
        if "ВОКТ" not in frame.name:
            raise e.E2EFailure("caption %r" % frame.name)
        s.wait_node(app, "the mode buttons", role="push button", name="Зарядка")
        s.screenshot("emulated")
    print("ok")


if __name__ == "__main__":
    e.run(main)
