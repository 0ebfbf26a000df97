// standsim: the stand's controllers on pseudo-terminals, so that the program,
// its tools and their tests run without hardware. See sim/README.md.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <sys/signalfd.h>

#include "Server.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/Ini.h"
#include "sim/CardReader.h"
#include "sim/RadioServer.h"
#include "sim/Control.h"
#include "sim/Scenario.h"
#include "sim/StationConfig.h"

namespace {

// An empty string means the option was not given, so an explicitly empty value counts as absent
// too. Repeated --fault options add up in their order; for the others the last one wins.
struct TOptions {
    std::string station;
    std::string ports;
    std::string control;
    std::vector<std::string> faults;
    std::string scenario;
};

void Usage() {
    std::cerr << "usage: standsim --station DIR --ports DIR [--control PATH] [--fault \"TARGET KIND [ARG] [*N]\"]... [--scenario FILE]\n";
}

// Takes two arguments per turn, a name and its value, so a name in last place fails before it is
// even looked up. A missing --station or --ports also gives false, but without a message of its
// own: the usage text that main prints has to tell.
bool ParseOptions(int argc, char** argv, TOptions& options) {
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        if (i + 1 >= argc) {
            std::cerr << "standsim: " << name << " needs a value\n";
            return false;
        }
        std::string value = argv[++i];
        if (name == "--station") options.station = value;
        else if (name == "--ports") options.ports = value;
        else if (name == "--control") options.control = value;
        else if (name == "--fault") options.faults.push_back(value);
        else if (name == "--scenario") options.scenario = value;
        else {
            std::cerr << "standsim: unknown option " << name << "\n";
            return false;
        }
    }
    return !options.station.empty() && !options.ports.empty();
}

// SIGTERM and SIGINT arrive as a readable descriptor in the event loop.
int BlockStopSignals() {
    // The signals must be blocked for signalfd to collect them; unblocked, their default action
    // would end the process before Run could close the ports. One that arrives during the set-up
    // stays pending and stops Run as soon as it polls.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigprocmask(SIG_BLOCK, &set, nullptr);
    // Writing to a client that has hung up then fails with EPIPE instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    return signalfd(-1, &set, SFD_CLOEXEC);
}

}  // namespace

int main(int argc, char** argv) {
    TOptions options;
    if (!ParseOptions(argc, argv, options)) {
        Usage();
        // Status 2 stands for unusable options, a refused --fault included; failures of files,
        // descriptors or ports give 1.
        return 2;
    }
    int signalFd = BlockStopSignals();
    if (signalFd < 0) {
        std::perror("standsim: signalfd");
        return 1;
    }

    sim::TSimStationConfig config;
    try {
        config = sim::LoadStationConfig(options.station + "/config.ini");
    } catch (const platform::EFileError& e) {
        std::cerr << "standsim: " << e.what() << "\n";
        return 1;
    }
    sim::TSimStand stand(config, platform::GetTick64());
    for (const auto& warning : stand.Warnings()) std::cerr << "standsim: " << warning << "\n";
    if (stand.Ports().empty()) {
        std::cerr << "standsim: no controller with a COM port in " << options.station << "/config.ini\n";
        return 1;
    }
    if (!options.scenario.empty()) {
        try {
            sim::ApplyScenario(stand, sim::LoadScenario(options.scenario));
        } catch (const sim::EScenarioError& e) {
            std::cerr << "standsim: " << e.what() << "\n";
            return 1;
        }
    }

    // Takes the stand by reference and later plain pointers to the radio listener and the card
    // reader, so main owns them and keeps them alive throughout Run.
    standsim::TServer server(stand, options.ports);
    // The radio server runs when the station says where the program looks for it.
    std::unique_ptr<sim::TRadioServer> radioServer;
    // Declared after radioServer, from which it is built, so that it is destroyed first.
    std::unique_ptr<standsim::TRadioListener> radio;
    if (platform::TIniFile(options.station + "/config.ini").SectionExists("NetConnect")) {
        int port = 0;
        radioServer = std::make_unique<sim::TRadioServer>(stand, sim::LoadRadioConfig(options.station + "/config.ini", port));
        radio = std::make_unique<standsim::TRadioListener>(*radioServer);
        std::string error;
        // The port was filled in by LoadRadioConfig above. A failure to listen is only reported:
        // the controllers are still served, without a radio.
        if (radio->Listen(port, error)) server.SetRadio(radio.get());
        else std::cerr << "standsim: no radio server: " << error << "\n";
    }
    // The card reader answers on the port the program's ELock names.
    sim::TSimCardReader cardReader;
    const std::string eLock = platform::TIniFile(options.station + "/config.ini").ReadString("VOKT", "ELock", "");
    if (!eLock.empty()) {
        const int number = sim::CardReaderPort(eLock);
        const auto controllerPorts = stand.Ports();
        // COM5 gives 5 and passes; COMx gives 0 and is refused. Either refusal below only leaves
        // the run without a card reader.
        if (number <= 0 || number > 239) {
            std::cerr << "standsim: no card reader: ELock=" << eLock << " names no COM port\n";
        } else if (std::find(controllerPorts.begin(), controllerPorts.end(), number) != controllerPorts.end()) {
            std::cerr << "standsim: no card reader: com" << number << " belongs to a controller\n";
        } else {
            server.SetCardReader(&cardReader, number);
        }
    }
    for (const auto& fault : options.faults) {
        // Takes the same path as a line on the control socket, and runs before the ports open, so
        // a client meets the fault from its first request.
        std::string answer = server.HandleControl("fault " + fault);
        if (answer != "ok") {
            std::cerr << "standsim: --fault " << fault << ": " << answer << "\n";
            return 2;
        }
    }
    std::error_code ec;
    std::filesystem::create_directories(options.ports, ec);
    std::string error;
    if (!server.OpenPorts(error) || (!options.control.empty() && !server.OpenControl(options.control, error))) {
        std::cerr << "standsim: " << error << "\n";
        return 1;
    }
    // TStandSim waits for this prefix and reads the port names after it, so the wording is a
    // contract, and the line may come only once the ports and the control socket are open. The
    // flush matters because stdout is block-buffered on a pipe.
    std::cout << "standsim ready: " << server.PortNames() << std::endl;
    server.Run(signalFd);
    return 0;
}
