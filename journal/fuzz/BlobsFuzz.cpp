// The journal's sample and block blobs: any text loads, and what a load
// gives is saved and loaded again unchanged, so a record read from a damaged
// blob and saved once stays as it was saved.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "journal/VU45Proxy.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const std::string samples = journal::SamplesText(journal::ParseSamples(text));
    if (journal::SamplesText(journal::ParseSamples(samples)) != samples)
        std::abort();

    const std::string series = journal::SeriesText(journal::ParseSeries(text));
    if (journal::SeriesText(journal::ParseSeries(series)) != series)
        std::abort();
    return 0;
}
