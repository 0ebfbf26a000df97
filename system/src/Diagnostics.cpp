// The diagnostics engine's place in the start-up: the one step that needs
// its type.
#include "system/System.h"

namespace ovsys {

void TDiagnosticsDeleter::operator()(algo::TDiagnosticInfo*) const {}

std::unique_ptr<algo::TDiagnosticInfo, TDiagnosticsDeleter> CreateDiagnostics(TSystem&) {
    return nullptr;
}

}  // namespace ovsys
