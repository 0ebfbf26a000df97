#pragma once
// Scenario files: which train stands on which channel, and what is wrong
// with it, so that a test or a demo can pick a situation by name. The format
// is described in sim/README.md.
#include <stdexcept>
#include <string>
#include <vector>

#include "sim/Train.h"

namespace sim {

class TSimStand;

// A scenario that cannot be read or used; the message names the file and line.
class EScenarioError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TScenarioTrain {
    std::string section;  // as written, for messages
    int line = 0;
    bool all = false;     // [All]: every channel
    int port = 0;         // [Channel N:ADDR]; 0: any port
    int address = -1;     // [Channel ADDR]
    int controller = -1;  // [Controler<n>_Channel<m>]: n and m as in config.ini
    int channel = -1;
    double charged = 0.0; // the train arrives charged to this pressure (atm)
    TTrainConfig config;
};

struct TScenario {
    std::string name;  // the file, for messages
    std::vector<TScenarioTrain> trains;
};

// `name` only goes into messages.
TScenario ParseScenario(const std::string& text, const std::string& name);
TScenario LoadScenario(const std::string& path);
// Puts each train on the channels its section names. [All] goes first, so a
// channel's own section wins. Throws when a section names no channel.
void ApplyScenario(TSimStand& stand, const TScenario& scenario);

}  // namespace sim
