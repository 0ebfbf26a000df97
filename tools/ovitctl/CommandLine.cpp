/*
 * Sorts a command's raw arguments into named options and positional words in one pass in the
 * constructor; the lookups then read the two containers without changing them. Bad input surfaces
 * as EUsage, either during that pass or when Word is asked for a word that was not given.
 */
#include "CommandLine.h"

#include <algorithm>

namespace ovitctl {

CommandLine::CommandLine(const std::vector<std::string>& args, const std::vector<std::string>& flags) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.rfind("--", 0) != 0 || a.size() == 2) {
            positional_.push_back(a);
            continue;
        }
        std::string name = a.substr(2);
        // The first '=' splits, so "--a=b=c" stores "b=c" under "a"; a name listed in flags may
        // carry a value this way too.
        const auto eq = name.find('=');
        if (eq != std::string::npos) {
            options_.emplace(name.substr(0, eq), name.substr(eq + 1));
            continue;
        }
        if (std::find(flags.begin(), flags.end(), name) != flags.end()) {
            options_.emplace(name, "");
            continue;
        }
        if (i + 1 >= args.size())
            throw EUsage("у параметра --" + name + " нет значения");
        // The next argument is taken as it stands, even when it starts with "--", and ++i keeps
        // the loop from sorting it again.
        options_.emplace(name, args[++i]);
    }
}

std::optional<std::string> CommandLine::Value(const std::string& name) const {
    const auto it = options_.find(name);
    if (it == options_.end())
        return std::nullopt;
    return it->second;
}

std::vector<std::string> CommandLine::Values(const std::string& name) const {
    std::vector<std::string> out;
    const auto range = options_.equal_range(name);
    for (auto it = range.first; it != range.second; ++it)
        out.push_back(it->second);
    return out;
}

const std::string& CommandLine::Word(size_t i, const char* what) const {
    if (i >= positional_.size())
        throw EUsage(std::string("не указан параметр: ") + what);
    return positional_[i];
}

}  // namespace ovitctl
