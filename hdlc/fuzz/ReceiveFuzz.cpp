// The receive path of the link: line bytes into the frame receiver, a
// complete frame decoded under each reply mode. The input's first bytes
// choose the buffer size, the reply mode and the request's address and
// command; the rest is the line. The buffer is exactly as large as the
// receiver is told, so a write or read past it is caught.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Frame.h"
#include "hdlc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4)
        return 0;
    const size_t capacity = 1 + data[0] % 64 * 8;
    const int mode = data[1] % 3;
    const uint8_t address = data[2];
    const uint8_t command = data[3];
    std::vector<uint8_t> buffer(capacity);
    hdlc::TReceiver receiver(buffer.data(), capacity);
    receiver.Reset();
    for (size_t i = 4; i < size; ++i) {
        const hdlc::TReceiver::TState state = receiver.Put(data[i]);
        if (receiver.Count() > capacity)
            std::abort();
        if (state == hdlc::TReceiver::TState::Overflow) {
            receiver.Reset();
            continue;
        }
        if (state != hdlc::TReceiver::TState::Complete)
            continue;
        const hdlc::TReply reply = hdlc::DecodeReply(receiver.Data(), receiver.Count(), mode, address, command);
        if (reply.Result == HDLC_DATA) {
            if (reply.DataCount == 0 || reply.DataOffset + reply.DataCount > receiver.Count())
                std::abort();
            unsigned sum = 0;
            for (size_t k = 0; k < reply.DataCount; ++k)
                sum += receiver.Data()[reply.DataOffset + k];
            if (sum == 0xFFFFFFFFu)
                std::abort();  // keeps the reads
        }
        receiver.Reset();
    }
    return 0;
}
