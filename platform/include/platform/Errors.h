#pragma once
#include <stdexcept>
#include <string>

namespace platform {

// A file could not be read, written, created or renamed. The message is
// Russian and names the file, so a caller can show it as it is.
class EFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace platform
