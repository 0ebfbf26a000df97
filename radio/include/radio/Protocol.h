#pragma once
// The radio server's text protocol: requests built from fields
// "NAME=value#", replies split into records ("!") of fields ("#").
#include "app/DateTime.h"
#include "app/Vocabulary.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace radio {

// Command codes (index into the radio command names).
enum TRadioCommand : int {
    rcGetCount = 1,
    rcGetLastData = 3,
    rcCancelTrain = 4,
    rcGetTrain = 5,
    rcTransl = 6,
    rcWays = 7,
    rcWrst = 8,
    rcValve = 9,
    rcOffAllMi = 18,
};

// Commands that name no block: no ADRMI in the request, none needed in the reply.
bool IsStandCommand(int command);

struct TRadioRequest {
    long Counter = 0;
    int Command = rcGetLastData;
    int Address = 0;       // block address (ADRMI)
    int Head = 0;          // GET_TRAIN / CANCEL_TRAIN parameters
    int Tail = 0;
    int Track = 0;
    std::string Identity;  // TRANSL: the queued transparent command text
};

std::string BuildRequest(const TRadioRequest& request);

// Records of fields: blanks become '_', records split at '!', fields at '#'
// and at control characters, empty items dropped, items cut at 255 characters.
std::vector<std::vector<std::string>> SplitReply(std::string_view reply);

struct TBufferSample {
    app::TDateTime Time = app::NoValue;
    double Press = app::NoValue;
};

struct TRadioReply {
    long Counter = 0;
    int Command = -1;
    int Address = -1;
    std::string Params;           // the whole PARAMS field
    // GET_LASTDATA
    int Akb = -1;                 // battery, hundredths of a volt
    long long Gps = 65535;        // seconds since the block's clock synchronisation
    double Press = app::NoValue;  // raw block reading
    app::TDateTime Time = app::NoValue;
    long long Wave = -1;
    std::vector<TBufferSample> Buffer;
    // WAYS
    std::string HeadList;
    std::string TailList;
    // GET_TRAIN (1 bound, 2 not yet) / CANCEL_TRAIN (0 cancelled, 3 not yet)
    int BindResult = -1;
    // OFFALLMI
    bool Done = false;
    // TRANSL
    std::string Answer;
};

// One record, or none when it is not a valid reply. With the stand itself
// emulated, block pressures are made up from the address.
std::optional<TRadioReply> ParseReply(const std::vector<std::string>& fields, bool voktEmul);

// "YYMMDDhhmmss" in Moscow time → local date-time; none when it is not a
// real moment.
std::optional<app::TDateTime> MoscowToLocal(std::string_view text);

}  // namespace radio
