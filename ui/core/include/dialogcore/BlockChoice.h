#pragma once
// The portable blocks the block dialog offers: the configured head and tail
// addresses that no train on the stand has taken yet.
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

namespace app { class TMiAddressList; }

namespace dialogcore {

// Addresses taken by trains. The certificate form takes an address when it
// binds a block to its channel and releases it when radio mode ends.
class TBlockMarks {
public:
    void Take(uint8_t address) { taken_.insert(address); }
    void Release(uint8_t address) { taken_.erase(address); }
    bool Taken(uint8_t address) const { return taken_.count(address) != 0; }

private:
    std::set<uint8_t> taken_;
};

// The process-wide marks of the head and tail lists.
struct TBlockUse {
    TBlockMarks Head;
    TBlockMarks Tail;
};

// The list's free addresses in the list's order.
std::vector<uint8_t> FreeAddresses(const app::TMiAddressList& list, const TBlockMarks& marks);

// With head blocks in use both must be chosen, otherwise the tail alone.
bool BlocksComplete(bool useHead, bool headChosen, bool tailChosen);

// The head entry handed back: without head blocks the fixed "no head block"
// address (255), otherwise the chosen address or none.
std::optional<uint8_t> HeadChoice(bool useHead, std::optional<uint8_t> chosen);

}  // namespace dialogcore
