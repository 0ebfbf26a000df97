// The exported entries: thin wrappers over the one link state of the process.
#include "hdlc.h"

#include "Link.h"

#include <string>

#include <unistd.h>

namespace {

std::string LogPathInCurrentFolder() {
    char folder[4096];
    if (!::getcwd(folder, sizeof folder))
        return "hdlc.log";
    return std::string(folder) + "/hdlc.log";
}

// Created when the library is loaded; destroyed when it is unloaded or the
// process exits normally, which writes out the log lines still buffered.
struct TLibrary {
    hdlc::TExchangeLog Log{LogPathInCurrentFolder()};
    hdlc::TLink Link{Log};
};

TLibrary Library;

}  // namespace

extern "C" {

int32_t hdlcInitComPort(int32_t port, int32_t speed) { return Library.Link.OpenPort(port, speed) ? 1 : 0; }

int32_t hdlcSetup(int32_t timeout, int32_t attempts, int32_t pause, int32_t mode) {
    Library.Link.SetTiming(timeout, attempts, pause, mode);
    return 0;
}

int32_t hdlcSetSpeed(int32_t port, int32_t speed) { return Library.Link.SetSpeed(port, speed) ? 1 : 0; }

int32_t _hdlcSendDataDll(int32_t port, int32_t address, int32_t command, const uint8_t* data, int32_t length,
                         uint8_t** reply, int32_t* replyLength) {
    const int result = Library.Link.Exchange(port, address, command, data, length);
    if (replyLength)
        *replyLength = Library.Link.RxLength();
    if (reply)
        *reply = Library.Link.RxBuffer();
    return result;
}

int32_t hdlcCloseComPort(int32_t port) { return Library.Link.ClosePort(port) ? 1 : 0; }

int32_t hdlcVersion(void) { return hdlc::kVersion; }

int32_t _hdlcInPortDll(int32_t port, uint8_t* buffer, int32_t count, int32_t* got) {
    const int result = Library.Link.InPort(port, buffer, count);
    if (result != HDLC_PORTNOOPEN && got)
        *got = result;
    return result;
}

int32_t _hdlcOutPortDll(int32_t port, const uint8_t* data, int32_t count) {
    return Library.Link.OutPort(port, data, count);
}

}  // extern "C"
