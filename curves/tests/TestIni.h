#pragma once
// Settings files for tests: written as the stand's own files are, in
// Windows-1251 with CR LF line ends, inside a temporary folder.
#include <string>

#include "testutil/TempDir.h"
#include "platform/Encoding.h"

namespace testutil {

// Lines given in UTF-8, one per entry of the text separated by '\n'.
inline std::string WriteIni(const TempDir& dir, const std::string& utf8Text,
                            const std::string& name = "config.ini") {
    std::string crlf;
    for (char c : utf8Text) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    return dir.Write(name, platform::Utf8ToCp1251(crlf));
}

}  // namespace testutil
