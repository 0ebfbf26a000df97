#pragma once

namespace platform {

// Moves the calling thread below normal priority (the polling and radio
// threads), so the operator's window stays responsive on a busy machine.
// Best effort: false when the system refuses.
bool LowerCurrentThreadPriority();

}  // namespace platform
