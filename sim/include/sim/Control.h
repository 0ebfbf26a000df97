#pragma once
// The simulator's line-based control commands, as tests send them. Each line
// is one command; the answer is one line that starts with "ok" or "error".
//
//   ping                              -> ok
//   fault TARGET KIND [ARG] [*N]      -> ok        (KIND as in Faults.h)
//   clear TARGET                      -> ok        (same as "fault TARGET none")
//   stats TARGET                      -> ok addr=3 port=1 requests=.. cmd25=.. ...
//   set TARGET pressure|leak|feed|status|intensiveleak VALUE -> ok
//   valve TARGET                      -> ok        (opens the tail valve of the train there)
//   reset TARGET                      -> ok        (zero the request counters)
//   portstats N                       -> ok port=1 frames=.. badfcs=.. ...
//
// TARGET is an address (decimal or 0x hex), "N:ADDR" for an address on COM
// port N only, or "all". Commands that touch the ports themselves (ports,
// disconnect, reconnect) are the server's and are not handled here.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sim {

class TSimStand;

// Splits a control line into words (blanks and tabs separate).
std::vector<std::string> SplitWords(const std::string& line);

// Runs `words` against the stand. Nothing when the first word is not one of
// the commands above.
std::optional<std::string> ExecuteControl(TSimStand& stand, const std::vector<std::string>& words);

}  // namespace sim
