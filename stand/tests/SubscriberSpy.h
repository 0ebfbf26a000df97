#pragma once
// A test's stand subscriber: the stand calls a plain function with an owner,
// and the spy forwards to a lambda the test writes inline.
#include <functional>

namespace standtest {

struct TChannelSpy {
    std::function<bool(int, int)> Fn;
    static bool Call(void* self, int c, int ch) { return static_cast<TChannelSpy*>(self)->Fn(c, ch); }
};

struct TBlockSpy {
    std::function<void(int, int, bool, bool, int)> Fn;
    static void Call(void* self, int c, int ch, bool curve, bool value, int block) {
        static_cast<TBlockSpy*>(self)->Fn(c, ch, curve, value, block);
    }
};

}  // namespace standtest
