// Feeds arbitrary bytes to the card reader's reply parser and to a whole
// key read, as a reader gone wrong would send them.
#include "access/ReaderSession.h"
#include "access/WakeText.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace access_core;

    TTextFrameReceiver receiver;
    for (size_t i = 0; i < size; ++i) {
        if (receiver.Feed(data[i]) == TTextFrameReceiver::Done) {
            if (receiver.Frame().Data.size() > size_t(ReaderDataCapacity))
                std::abort();
            receiver.Reset();
        } else if (receiver.State() == TTextFrameReceiver::Failed) {
            receiver.Reset();
        }
    }

    // A whole read: each input byte arrives 1 ms after the previous one; a
    // 0xFF byte followed by n stands for a pause of n × 10 ms on the line.
    uint64_t now = 1000;
    TReaderSession session(now);
    std::string out;
    for (size_t i = 0; i < size && !session.Finished(); ++i) {
        while (session.TakeOutput(out)) {
        }
        if (data[i] == 0xFF && i + 1 < size) {
            now += uint64_t(data[++i]) * 10;
            session.OnTime(now);
            continue;
        }
        ++now;
        session.OnByte(data[i], now);
        session.OnTime(now);
    }
    // Whatever came before, silence ends the read within the countdown.
    for (int step = 0; step < 100000 && !session.Finished(); ++step) {
        while (session.TakeOutput(out)) {
        }
        now = std::max(now, session.NextDeadline());
        session.OnTime(now);
    }
    if (!session.Finished())
        std::abort();
    if (session.Result() == rrKey && session.KeyText().size() != 17)
        std::abort();
    return 0;
}
