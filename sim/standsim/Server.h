#pragma once
// The simulator's event loop: the ports' pseudo-terminals, the control
// socket and the stop signals, all in one thread around poll().
#include <memory>
#include <string>
#include <vector>

#include "ControlSocket.h"
#include "PtyPort.h"
#include "RadioListener.h"
#include "sim/CardReader.h"
#include "sim/SimStand.h"

namespace standsim {

class TServer {
public:
    TServer(sim::TSimStand& stand, std::string portsDir);

    // Creates one pseudo-terminal and link per port of the stand.
    bool OpenPorts(std::string& error);
    bool OpenControl(const std::string& path, std::string& error);
    // The radio server to serve beside the ports (none: no radio).
    void SetRadio(TRadioListener* radio) { radio_ = radio; }
    // The card reader to serve on COM port `number` (ELock), opened with
    // the controllers' ports.
    void SetCardReader(sim::TSimCardReader* reader, int number) {
        reader_ = reader;
        readerPort_ = number;
    }
    // "com1 com2 ..."
    std::string PortNames() const;

    // Serves until `signalFd` becomes readable; closes the ports after.
    void Run(int signalFd);

    // One control line and its answer.
    std::string HandleControl(const std::string& line);

private:
    void ServePort(TPtyPort& port, uint64_t nowMs);
    void ServeReader(TPtyPort& port, uint64_t nowMs);
    TPtyPort* FindPort(int number);
    int PollTimeout(uint64_t nowMs) const;

    sim::TSimStand& stand_;
    std::string portsDir_;
    std::vector<std::unique_ptr<TPtyPort>> ports_;
    TControlSocket control_;
    TRadioListener* radio_ = nullptr;
    sim::TSimCardReader* reader_ = nullptr;
    int readerPort_ = 0;
};

}  // namespace standsim
