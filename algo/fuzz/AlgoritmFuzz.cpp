// Algorithm files: the bytes as they lie on disk (Windows-1251) and as raw
// text, each loaded into a channel's algorithm; a file that loads is walked
// step by step, as the step engine walks it.
#include <cstdint>
#include <string>
#include <string_view>

#include "algo/Algoritm.h"
#include "app/Settings.h"
#include "platform/Encoding.h"

namespace {

void Load(std::string_view text, const app::TVoktSettings& settings) {
    algo::TChannalAlgoritm algoritm;
    std::string error;
    if (!algoritm.LoadFromText(text, settings, &error))
        return;
    if (!algoritm.Start())
        return;
    while (algoritm.NextStep()) {
    }
    algoritm.Stop();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const app::TVoktSettings settings;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Load(platform::Cp1251ToUtf8(bytes), settings);
    Load(bytes, settings);
    return 0;
}
