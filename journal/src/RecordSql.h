#pragma once
// SQL texts that list the certificate's whole field set.
#include <string>

namespace journal {

// "[MiddleVagon1], [MiddleVagon2], ... [EndInspector], " (trailing ", ").
std::string FieldColumnList();

}  // namespace journal
