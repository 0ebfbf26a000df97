#pragma once
// The arguments of one ovitctl command: options ("--name value" or
// "--flag"), repeated options, and the positional words left over.
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace ovitctl {

// A usage error: the message is printed with the command's usage.
class EUsage : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CommandLine {
public:
    // `flags` are options that take no value; every other "--x" takes one.
    CommandLine(const std::vector<std::string>& args, const std::vector<std::string>& flags);

    bool Has(const std::string& name) const { return options_.count(name) > 0; }
    std::optional<std::string> Value(const std::string& name) const;
    std::vector<std::string> Values(const std::string& name) const;
    const std::vector<std::string>& Positional() const { return positional_; }
    // The positional word at `i`, or a usage error naming `what`.
    const std::string& Word(size_t i, const char* what) const;

private:
    std::multimap<std::string, std::string> options_;
    std::vector<std::string> positional_;
};

// The station folder and its settings file, from --home or the program folder.
struct Station {
    std::string Home;
    std::string ConfigPath;
};

}  // namespace ovitctl
