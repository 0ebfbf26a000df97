// hdlcScanOne: the scan window for a host program, with or without Qt of its own.
#include "hdlc.h"

#include "LenvixForm.h"

#include <QApplication>

#include <memory>

namespace {

const lenvix::TLinkApi kOwnExports = {hdlcInitComPort, hdlcSetup, hdlcSetSpeed, _hdlcSendDataDll, hdlcCloseComPort};

}  // namespace

extern "C" int32_t hdlcScanOne(int32_t* port, int32_t* address, int32_t* speed) {
    std::unique_ptr<QApplication> ownApplication;
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "hdlc";
        static char* argv[] = {name, nullptr};
        ownApplication = std::make_unique<QApplication>(argc, argv);
    }
    // A host with a console-only Qt application cannot show a window.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return -1;

    int selected = -1;
    lenvix::TFoundDevice device{};
    {
        lenvix::TLenvixForm form(kOwnExports);
        form.exec();
        selected = form.Selected();
        if (selected >= 0 && selected < static_cast<int>(form.Found().size()))
            device = form.Found()[selected];
        else
            selected = -1;
    }
    if (selected >= 0) {
        if (port)
            *port = device.Port;
        if (address)
            *address = device.Address;
        if (speed)
            *speed = device.Speed;
    }
    return selected;
}
