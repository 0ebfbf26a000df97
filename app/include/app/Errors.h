#pragma once
#include <stdexcept>

namespace app {

// Base of the program's own exceptions; subsystems derive their own.
class EVoktError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace app
