#pragma once
// The journal's exceptions. Each carries only its message; the main window
// shows it or writes it to the database log.
#include "app/Errors.h"

namespace journal {

// Raised by the SQLite access layer.
class ESQLiteException : public app::EVoktError {
public:
    using app::EVoktError::EVoktError;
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
