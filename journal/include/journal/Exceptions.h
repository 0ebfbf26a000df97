#pragma once
// The journal's exceptions. Each carries only its message; the main window
// shows it or writes it to the database log.
#include "app/Errors.h"

#include <string>

namespace journal {

// Raised by the SQLite access layer. Failures that SQLite itself reported
// carry its primary code (SQLITE_NOTADB is 26) and its extended code
// (SQLITE_IOERR_FSYNC...); failures of the layer's own checks carry 0.
class ESQLiteException : public app::EVoktError {
public:
    explicit ESQLiteException(const std::string& message, int code = 0, int extendedCode = 0)
        : app::EVoktError(message), code_(code), extendedCode_(extendedCode) {}
    int Code() const { return code_; }
    int ExtendedCode() const { return extendedCode_; }

private:
    int code_;
    int extendedCode_;
};

// The journal could not be made usable.
class EVoktDataBaseException : public app::EVoktError {
public:
    using app::EVoktError::EVoktError;
};

class EVoktCreateDataBaseException : public app::EVoktError {
public:
    using app::EVoktError::EVoktError;
};

class EVoktUpdateDataBaseException : public app::EVoktError {
public:
    using app::EVoktError::EVoktError;
};

}  // namespace journal
