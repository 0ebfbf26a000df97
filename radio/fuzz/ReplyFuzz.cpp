// Replies of the radio server: the bytes as they come off the socket split
// into records and fields, each record parsed with and without the stand's
// emulation. The splitter's own promises are checked: no empty item, none
// longer than 255 characters, no separator or blank left inside one.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "radio/Protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view reply(reinterpret_cast<const char*>(data), size);
    for (const std::vector<std::string>& record : radio::SplitReply(reply)) {
        for (const std::string& field : record) {
            if (field.empty() || field.size() > 255 || field.find_first_of("#! ") != std::string::npos)
                std::abort();
        }
        (void)radio::ParseReply(record, false);
        (void)radio::ParseReply(record, true);
    }
    if (size >= 12)
        (void)radio::MoscowToLocal(reply.substr(0, 12));
    return 0;
}
