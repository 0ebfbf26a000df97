"""Steps of a train inspected with the portable blocks: presenting it in the
direction whose channels serve every track, the radio switch, the block
dialog, the brake waves the blocks register, and the stand's modes."""
import sys
import time

import ovit_e2e as e

WAVE_BUTTONS = ("ТВ Г", "ТВ Х")
STARTED = time.monotonic()


def step(what):
    """Each step's time goes to the log: these tests are meant to stay short."""
    sys.stderr.write("%6.1f s  %s\n" % (time.monotonic() - STARTED, what))


def target(s, channel):
    """The set-point the channel's controller was last given, or None."""
    stats = s.sim_stats(channel)
    return round(float(stats["target"]), 2) if "target" in stats else None


def present(s, app, channel_tab, track):
    """Presents a train on `track` at the channel tab of the even direction."""
    s.press(s.wait_node(app, "the direction tab", role="page tab", name="Чётная горловина"))
    s.press(s.wait_node(app, "the channel tab", role="page tab", name=channel_tab, showing=True))
    dialog = s.wait_node(app, "the train dialog", role="dialog", name="Предъявление состава")
    s.choose(dialog, "Путь №" + track)
    accept = s.wait_node(dialog, "Принять", role="push button", name="Принять")
    e.wait_for("Принять enabled", lambda: s.enabled(accept))
    s.press(accept)


def radio_on(s, app):
    """Turns the radio switch on the way a screen reader does (its toggle
    action) once the program has the block lists from the radio server."""
    e.wait_for("the block lists asked for", lambda: "WAYS=" in s.sim_command("radio stats"))

    def flipped():
        switch = s.find(app, role="check box", contains="Радиосервер", showing=True)
        if switch is None:
            return None
        if switch.name == "Радиосервер ВКЛ":
            return switch
        s.press(switch)
        return None
    # A toggle that lands while the window refreshes is simply tried again.
    e.wait_for("the radio switch on", flipped, step=0.5)


def bind_blocks(s, app, head, tail, track_number):
    """Answers the block dialog that "Начать осмотр" opens with the head and
    tail blocks, and waits for the radio server to bind them to the track."""
    dialog = s.wait_node(app, "the block dialog", role="dialog", name="Выбор переносных блоков")
    s.screenshot("block-dialog")
    combos = e.wait_for("the block lists",
                        lambda: [n for n in s.walk(dialog) if n.getRoleName() == "combo box"] or None)
    if len(combos) != 2:
        raise e.E2EFailure("the block dialog has %d lists" % len(combos))
    for combo, block in zip(combos, (head, tail)):
        s.press(combo)
        s.choose(dialog, str(block))
    s.answer(dialog, "Применить")
    pair = "pair=%d:%d:%d" % (head, tail, track_number)
    return e.wait_for("the radio server binding %s" % pair,
                      lambda: pair in s.sim_command("radio stats") and s.sim_command("radio stats"), timeout=20)


def wave_buttons(s, app):
    return [n for n in s.walk(app) if n.getRoleName() == "push button" and n.name in WAVE_BUTTONS
            and n.getState().contains(e.pyatspi.STATE_SHOWING)]


def reset_waves(s, app, quiet=2.5):
    """Resets the brake waves the blocks registered with their buttons, and
    waits until none has come back for `quiet` seconds: a block holds only
    one wave at a time, and one that passed it meanwhile shows up once the
    block has forgotten the first. A button hides at its block's next
    reading; one still shown a while later is pressed again (a press that
    lands after it hid changes nothing)."""
    pressed = {}
    clear_since = None

    def settled():
        nonlocal clear_since
        shown = wave_buttons(s, app)
        now = time.monotonic()
        for button in shown:
            if now - pressed.get(button.name, 0) > 1.5:
                pressed[button.name] = now
                s.press(button)
        if shown:
            clear_since = None
            return False
        if clear_since is None:
            clear_since = now
        return now - clear_since >= quiet
    e.wait_for("the brake waves reset", settled, timeout=45, step=0.3)


def switch(s, app, name, on, timeout=30):
    """Toggles the mode switch `name` ("Целостность", "Плотность") and waits
    for it to show `on`."""
    node = s.wait_node(app, name, role="check box", name=name)
    e.wait_for("%s enabled" % name, lambda: s.enabled(node), timeout=timeout)
    if checked(node) != on:
        s.press(node)
    e.wait_for("%s %s" % (name, "on" if on else "off"), lambda: checked(node) == on, timeout=10)
    return node


def checked(node):
    return node.getState().contains(e.pyatspi.STATE_CHECKED)


def press_enabled(s, app, caption, timeout=30):
    button = s.wait_node(app, caption, role="push button", name=caption)
    e.wait_for("%s enabled" % caption, lambda: s.enabled(button), timeout=timeout)
    s.press(button)


def charge_after_blowing(s, app, channel):
    """From the blowing the inspection begins with to charging. Blowing
    brakes the train: both blocks register its wave, which the operator
    resets before the integrity check."""
    e.wait_for("the blowing set-point", lambda: target(s, channel) == 2.0, timeout=20)
    press_enabled(s, app, "Зарядка")
    e.wait_for("the charging set-point", lambda: target(s, channel) == 5.0, timeout=20)
    e.wait_for("the tail block's wave", lambda: s.find(app, role="push button", name="ТВ Х", showing=True),
               timeout=30)
    reset_waves(s, app)
