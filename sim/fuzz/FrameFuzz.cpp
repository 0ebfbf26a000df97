// The simulator's side of the controller link: a port's byte stream into the
// request receiver, and the same bytes through the one-frame unwrapper. A
// good request must be one the host could have sent: wrapping it again and
// receiving that gives the same request.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "sim/Frame.h"

namespace {

void CheckRoundTrip(const sim::TRequest& request) {
    sim::TFrameReceiver again;
    sim::TFrameReceiver::TEvent event = sim::TFrameReceiver::TEvent::None;
    for (uint8_t byte : sim::BuildRequest(request.address, request.command, request.data))
        event = again.Push(byte);
    if (event != sim::TFrameReceiver::TEvent::Frame || again.Request().address != request.address ||
        again.Request().command != request.command || again.Request().data != request.data)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> wire(data, size);
    if (sim::FrameContent(wire).size() > size)
        std::abort();
    sim::TFrameReceiver receiver;
    for (uint8_t byte : wire) {
        if (receiver.Push(byte) != sim::TFrameReceiver::TEvent::Frame)
            continue;
        if (receiver.Request().data.size() + 4 > sim::kMaxRequestContent)
            std::abort();
        CheckRoundTrip(receiver.Request());
    }
    return 0;
}
