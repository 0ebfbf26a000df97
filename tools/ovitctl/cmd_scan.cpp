// ovitctl scan: the device scan of the scan window, from the command line.
// Prints the same protocol lines and writes the same lenvix.ini/lenvix.txt
// in the current folder.
#include "Commands.h"

#include "ScanJob.h"
#include "hdlc.h"

#include <iostream>

namespace ovitctl {

namespace {

const lenvix::TLinkApi kLink = {hdlcInitComPort, hdlcSetup, hdlcSetSpeed, _hdlcSendDataDll, hdlcCloseComPort};

class TPrinter : public lenvix::TScanObserver {
public:
    // std::endl flushes each line, so the protocol is seen as the scan goes, even through a pipe.
    void OnLine(const std::string& line) override { std::cout << line << std::endl; }
};

// Returns the position of the given word in the list, so the order of words must match the item
// numbers TScanOptions expects: "0-16" gives 1 for --addresses. The match is exact, case included.
int Choice(const CommandLine& cl, const char* option, const std::vector<std::string>& words, int byDefault) {
    const auto value = cl.Value(option);
    if (!value)
        return byDefault;
    for (size_t i = 0; i < words.size(); ++i) {
        if (*value == words[i])
            return static_cast<int>(i);
    }
    throw EUsage("недопустимое значение --" + std::string(option) + ": " + *value);
}

int CommandCode(const CommandLine& cl) {
    const std::string text = cl.Value("command").value_or("0x55");
    size_t used = 0;
    int code = -1;
    try {
        // Base 0 lets the prefix choose the notation: "0x1F" is 31, "31" is 31, and "010" is octal
        // 8.
        code = std::stoi(text, &used, 0);
    } catch (const std::exception&) {
        used = 0;
    }
    // Comparing used with the length refuses trailing text: "12x" stops after 2 of 3 characters.
    // An empty text makes stoi throw and leaves both at 0, and is then caught by code still being
    // -1.
    if (used != text.size() || code < 0 || code > 255)
        throw EUsage("код команды должен быть от 0 до 255 (0x00 - 0xFF): " + text);
    return code;
}

}  // namespace

int CmdScan(const Station&, const std::vector<std::string>& args) {
    const CommandLine cl(args, {"slow"});
    if (!cl.Positional().empty())
        throw EUsage("лишний параметр: " + cl.Positional().front());
    lenvix::TScanOptions options;
    options.AddressItem = Choice(cl, "addresses", {"48-63", "0-16", "all"}, 0);
    options.SpeedItem = Choice(cl, "speeds", {"high", "all"}, 0);
    options.Command = CommandCode(cl);
    options.Slow = cl.Has("slow");

    TPrinter printer;
    lenvix::TScanJob job(kLink, printer);
    return job.Run(options) ? 0 : 1;
}

}  // namespace ovitctl
