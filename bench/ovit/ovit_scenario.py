"""The operator program's start and its behaviour under load, on the demo
station with the simulator and ten more channels:

  start: process start to the main window shown (median of 5 starts),
         limit 800 ms;
  memory: resident set after one minute with ten channels updating,
         limit 120 MiB;
  stalls: the longest gap of a 10 ms timer on the main thread in that
         minute, limit 50 ms.

Prints each figure with its ratio to the limit. Real time: the minute is a
minute."""
import os
import signal
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "e2e"))
import ovit_e2e as e  # noqa: E402

CHANNELS = 10
FIRST_TRACK = 11


def add_bench_direction(home):
    """A third direction of ten tracks, each served by its own channel of a
    module controller on COM4."""
    path = os.path.join(home, "config.ini")
    text = open(path, "rb").read().decode("cp1251")
    tracks = ",".join(str(FIRST_TRACK + n) for n in range(CHANNELS))
    text = text.replace("[Directions]\r\n", "[Directions]\r\nNameDir2=Нагрузка\r\nIndexDir2=3\r\nDirWays2=%s\r\n"
                        "SelectWay2=2\r\n" % tracks, 1)
    text += "\r\n[Controler3]\r\nComPort=4\r\nComSpeed=115200\r\nAdress=1\r\nDirection=3\r\n5Channel=0\r\n"
    for n in range(CHANNELS):
        text += "[Controler3_Channel%d]\r\nAdr=%d\r\nChannelWay=%d\r\n" % (n, n + 1, FIRST_TRACK + n)
    for n in range(CHANNELS):
        text += "[way3_%d]\r\nName=%d\r\n" % (FIRST_TRACK + n, FIRST_TRACK + n)
    open(path, "wb").write(text.encode("cp1251"))


def rss_mib(pid):
    for line in open("/proc/%d/status" % pid):
        if line.startswith("VmRSS:"):
            return int(line.split()[1]) / 1024.0
    return float("nan")


def report(name, value, unit, limit):
    print("%-44s %9.1f %-4s limit %6.0f  ratio %.2f" % (name, value, unit, limit, value / limit))


def main():
    starts = []
    with e.TSession("bench") as s:
        add_bench_direction(s.home)
        # The simulator reads the station at its start: make it again.
        s.sim.send_signal(signal.SIGTERM)
        s.sim.wait(timeout=10)
        s.start_sim()
        # A first run makes the journal, which later starts then only open.
        first = s.start_ovit()
        s.main_window(s.app())
        first.send_signal(signal.SIGTERM)
        first.wait(timeout=30)

        stall_file = os.path.join(s.work, "stalls.txt")
        for run in range(5):
            began = time.time()
            p = s.start_ovit({"OVIT_STALL_REPORT": stall_file})
            s.main_window(s.app())
            p.send_signal(signal.SIGTERM)
            p.wait(timeout=30)
            starts.append(read_report(stall_file)["shown_epoch_ms"] - began * 1000.0)

        ovit = s.start_ovit({"OVIT_STALL_REPORT": stall_file})
        app = s.app()
        s.main_window(app)
        s.press(s.wait_node(app, "the load direction", role="page tab", name="Нагрузка"))
        for n in range(CHANNELS):
            tab = s.wait_node(app, "track %d" % (FIRST_TRACK + n), role="page tab",
                              name="Путь № %d" % (FIRST_TRACK + n), showing=True)
            s.press(tab)
            s.answer(s.dialog_with_text(app, "Предъявить состав к опробованию?"), "Да")
            e.wait_for("the train on track %d" % (FIRST_TRACK + n),
                       lambda: int(s.sim_stats("4:%d" % (n + 2)).get("cmd25", "0")) > 0, timeout=20)
        loaded = time.monotonic()
        loaded_epoch_ms = time.time() * 1000.0
        e.wait_for("a minute of updates", lambda: time.monotonic() - loaded >= 60, timeout=70, step=1)
        rss = rss_mib(ovit.pid)
        polled = sum(int(s.sim_stats("4:%d" % (n + 2)).get("cmd25", "0")) for n in range(CHANNELS))
        ovit.send_signal(signal.SIGTERM)
        ovit.wait(timeout=30)
        stalls = read_report(stall_file)

    report("start to main window shown (median of 5)", statistics.median(starts), "ms", 800)
    print("  starts: %s ms" % ", ".join("%.0f" % v for v in starts))
    report("resident memory after 1 min, 10 channels", rss, "MiB", 120)
    minute = [gap for at, gap in stalls["gaps"] if at >= loaded_epoch_ms]
    report("longest main-thread gap of a 10 ms timer", max(minute + [10.0]), "ms", 50)
    print("  (the whole run, with starting and presenting ten trains: %.0f ms; gaps over 20 ms in the minute: %d)"
          % (stalls["longest_gap_ms"], len(minute)))
    print("  timer ticks %d, measurements read from the 10 channels %d" % (stalls["ticks"], polled))


def read_report(path):
    values = {"gaps": []}
    for line in open(path):
        key, _, value = line.strip().partition("=")
        if key == "gap":
            at, gap = value.split(",")
            values["gaps"].append((float(at), float(gap)))
        else:
            values[key] = float(value)
    return values


if __name__ == "__main__":
    e.run(main)
