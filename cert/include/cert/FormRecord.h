#pragma once
// Closing a certificate the form has filled: the times of the train, the
// slow-release time, the track, the findings, the operator, the tail
// pressure and the pressure table go into the record in one place, so that
// every way of ending a train stores the same things.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "journal/DateTexts.h"

namespace journal {
class TVU45Proxy;
struct TVU45TableRow;
}

namespace cert {

struct TStamp {
    journal::TDate Date;
    journal::TTimeOfDay Time;
};

struct TCertificateClose {
    TStamp Present;
    TStamp Begin;
    TStamp End;
    int64_t TimeZO = -1;  // slow-release duration in ms; -1 none
    std::string Way;
    std::string Aching;
    // The logged-in operator; written whether or not shifts are registered.
    std::string OperatorName;
    bool Radio = false;
    // The highest tail pressure (atm) the diagnostics saw in radio mode.
    std::optional<double> HighestTail;
    std::vector<journal::TVU45TableRow> Rows;
};

// Fills the closing fields of a record whose typed fields are already set.
void CompleteCertificate(journal::TVU45Proxy& record, const TCertificateClose& close);

}  // namespace cert
