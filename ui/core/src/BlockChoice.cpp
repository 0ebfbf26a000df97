/*
 * Filters a configured address list by the marks of taken blocks, and settles whether the
 * operator's choice is complete and which head address is handed back.
 */
#include "dialogcore/BlockChoice.h"

#include "app/Settings.h"
#include "stand/Mi.h"

namespace dialogcore {

std::vector<uint8_t> FreeAddresses(const app::TMiAddressList& list, const TBlockMarks& marks)
{
    std::vector<uint8_t> free;
    for (int i = 0; i < list.Count(); ++i) {
        const std::optional<uint8_t> address = list.Get(i);
        if (address && !marks.Taken(*address))
            free.push_back(*address);
    }
    return free;
}

bool BlocksComplete(bool useHead, bool headChosen, bool tailChosen)
{
    return useHead ? headChosen && tailChosen : tailChosen;
}

std::optional<uint8_t> HeadChoice(bool useHead, std::optional<uint8_t> chosen)
{
    // An address chosen before head blocks were switched off is ignored here.
    if (!useHead)
        return stand::NoBlockAddress;
    return chosen;
}

}  // namespace dialogcore
