// The template parser under libFuzzer: any bytes either parse or give a
// TTemplateError, never a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <string>

#include "reports/Template.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        reports::ParseTemplate(text, "fuzz.xml");
    } catch (const reports::TTemplateError&) {
    }
    return 0;
}
