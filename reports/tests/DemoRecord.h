#pragma once
// A brake test as the demo station records it: every field filled, one
// sample a second through the modes of a real test, both blocks, the
// pressure table and comments. Shared by the print tests and the benchmark.
#include <memory>
#include <string>
#include <vector>

#include "journal/VU45Proxy.h"

namespace reports::test {

std::unique_ptr<journal::TVU45Proxy> DemoRecord(double minutes, int comments,
                                                const std::vector<std::string>& pressAxis);

}  // namespace reports::test
