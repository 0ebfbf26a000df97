/*
 * Registers one-argument upper and lower on a connection, both made from one template that takes
 * the conversion as its parameter.
 */
#include "UnicodeFunctions.h"

#include "platform/Encoding.h"

#include <sqlite3.h>

#include <string>

namespace journal {

namespace {

template <std::string (*Convert)(std::string_view)>
void CaseFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    // The text must be fetched before its size: this call may convert the value to UTF-8, and the
    // size is that of the converted text.
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int size = sqlite3_value_bytes(argv[0]);
    const std::string result = Convert(std::string_view(text ? text : "", size_t(size)));
    // SQLITE_TRANSIENT makes SQLite copy the bytes, since result is destroyed on return.
    sqlite3_result_text(context, result.data(), int(result.size()), SQLITE_TRANSIENT);
}

}  // namespace

int sqlite3_unicode_init(sqlite3* db) {
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    int rc = sqlite3_create_function(db, "upper", 1, flags, nullptr,
                                     CaseFunction<platform::ToUpperRu>, nullptr, nullptr);
    // The first failure is returned and leaves lower unregistered.
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function(db, "lower", 1, flags, nullptr,
                                     CaseFunction<platform::ToLowerRu>, nullptr, nullptr);
    return rc;
}

}  // namespace journal
