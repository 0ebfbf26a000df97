/*
 * Searches serial ports for devices by sending one request per combination of port, speed and
 * address. Run first collects the ports that open, then walks the speeds from high to low and
 * hands each address to Probe, which records the answers. Lines go through Add, which both stores
 * them for the protocol file and passes them to the observer. Everything happens on the caller's
 * thread, so Stop takes effect when an observer callback invokes it and the loops next test the
 * flag.
 */
#include "ScanJob.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>

namespace lenvix {

namespace {

// Used just to find out which ports open; the scan loop sets the real speed before its first
// request.
constexpr int kProbeSpeed = 19200;
const std::string kRule(45, '-');

std::string Now() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&t, &tm);
    char text[80];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d %02d:%02d:%02d", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}

// Up to five significant digits, decimal comma, no trailing zeros.
std::string General5(double value) {
    char text[32];
    // 12.3456 becomes "12,346"; from 100000 upwards the format switches to an exponent, so 123456
    // becomes "1,2346E+05".
    std::snprintf(text, sizeof text, "%.5G", value);
    std::string s = text;
    for (char& c : s) {
        if (c == '.')
            c = ',';
    }
    return s;
}

std::string InFolder(const std::string& folder, const char* name) {
    return folder.empty() ? std::string(name) : folder + "/" + name;
}

// Opens and closes the file on each call, so a device found early is handed to the file before the
// scan goes on.
void AppendText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << text;
}

// Both ends are inclusive: item 0 gives 16 addresses, item 1 gives 17, and other items give 255.
// The items must stay in the order of AddressItems().
void AddressRange(int item, int& first, int& last) {
    first = item == 0 ? 48 : 0;
    last = item == 0 ? 63 : item == 1 ? 16 : 254;
}

}  // namespace

const std::vector<std::string>& AddressItems() {
    static const std::vector<std::string> items = {"48-63 (0x30 - 0x3F)", "0-16 (0x00 - 0x10)", "Все (0x00 - 0xFE)"};
    return items;
}

const std::vector<std::string>& SpeedItems() {
    static const std::vector<std::string> items = {"57600 - 921600", "9600 - 921600"};
    return items;
}

std::string CommandItem(int code) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", code & 0xFF);
    return text;
}

const std::vector<std::string>& IntroLines() {
    static const std::vector<std::string> lines = {
        "параметр \"медленное устройство\" необходимо включать в следующих случаях:",
        "- команда в устройстве может отрабатывается более 1мс (но не более 20мс)",
        "- устройство подключено через конвертер USB-RS232 или USB-RS485",
    };
    return lines;
}

void TScanJob::Add(const std::string& line) {
    lines_.push_back(line);
    observer_.OnLine(line);
}

// Sets a flag that the port and speed loops test; the address loop does not, so the current speed
// is still completed for its whole range.
void TScanJob::Stop() {
    Add("ПРЕРВАНО!!!");
    stop_ = true;
}

void TScanJob::Probe(int port, int address, int speed, int command, const std::string& iniPath) {
    ++progress_;
    observer_.OnProgress(progress_);
    uint8_t* reply = nullptr;
    int32_t length = 0;
    const int result = api_.SendData(port, address, command, nullptr, 0, &reply, &length);
    // Non-negative codes count as a device, including an answer without data (0) and one that
    // overran the receive buffer (2). Reply bytes are listed for code 1 alone, as the buffer has
    // no meaning otherwise.
    if (result >= 0) {
        std::string answer;
        for (int i = 0; result == 1 && reply && i < length; ++i)
            answer += " " + CommandItem(reply[i]);
        const std::string line = "com=" + std::to_string(port) + "/adr=" + std::to_string(address) +
                                 "/speed=" + std::to_string(speed) + " (ответ:" + answer + ")";
        const TFoundDevice device{port, address, speed};
        // The section number is the list size before the device is added, so the first is [Cam0]
        // and numbers match indexes in found_.
        AppendText(iniPath, "[Cam" + std::to_string(found_.size()) + "]\r\nlink=com, " + std::to_string(port) + ", " +
                                std::to_string(address) + ", " + std::to_string(speed) + "\r\n");
        found_.push_back(device);
        Add(line);
        observer_.OnFound(device, line);
    }
    // The setting persists in the link, and -1 leaves the time-out, pause and reply mode as Run
    // chose them.
    api_.Setup(-1, 1, -1, -1);  // one attempt for the following addresses
    observer_.OnIdle();
}

bool TScanJob::Run(const TScanOptions& options, const std::string& folder) {
    const int command = options.Command & 0xFF;
    // Positions outside the list, such as -1 from a drop-down without a selection, fall back to
    // item 0, which keeps the lookup in AddressItems() in range.
    const int addressItem = options.AddressItem >= 0 && options.AddressItem <= 2 ? options.AddressItem : 0;
    const int speedItem = options.SpeedItem == 1 ? 1 : 0;
    // An index into kSpeeds: 3 is 57600, giving five speeds, and 0 is 9600, giving all eight.
    const int lowestSpeed = speedItem == 0 ? 3 : 0;
    int firstAddress, lastAddress;
    AddressRange(addressItem, firstAddress, lastAddress);
    const auto started = std::chrono::steady_clock::now();

    // One job can run repeatedly, so results and a stop request left from the previous run are
    // cleared first.
    lines_.clear();
    found_.clear();
    progress_ = 0;
    stop_ = false;
    observer_.OnClear();
    Add("Начало сканирования: " + Now());

    std::vector<int> ports;
    for (int port = 1; port <= 255; ++port) {
        if (api_.InitComPort(port, kProbeSpeed))
            ports.push_back(port);
    }
    // Leaves before running_ is set and before either result file is touched, so earlier files
    // survive.
    if (ports.empty()) {
        Add("НЕТ ДОСТУПНЫХ ПОРТОВ");
        return false;
    }
    running_ = true;

    const std::string iniPath = InFolder(folder, "lenvix.ini");
    // Empties the file through a temporary stream; Probe then appends to it.
    std::ofstream(iniPath, std::ios::binary | std::ios::trunc);
    const int speeds = 8 - lowestSpeed;
    // With the default ranges and two ports this is 5 * 16 * 2 = 160 requests. A stopped scan ends
    // below the total.
    const int total = speeds * (lastAddress - firstAddress + 1) * static_cast<int>(ports.size());
    Add("Кол-во доступных портов: " + std::to_string(ports.size()));
    Add("Диапазон сканируемых адресов: " + AddressItems()[addressItem]);
    Add("Диапазон скоростей для сканирования: " + SpeedItems()[speedItem]);
    Add("Код команды для поиска: " + CommandItem(command));
    Add("Кол-во запросов для поиска: " + std::to_string(total));
    Add(kRule);
    observer_.OnStarted(total);

    // Reply mode 2: any framed answer from the address counts, whatever its
    // command byte or check sequence.
    if (options.Slow)
        api_.Setup(20, -1, 20, 2);
    else
        api_.Setup(2, -1, 1, 2);

    for (size_t i = 0; i < ports.size() && !stop_; ++i) {
        observer_.OnPort(ports[i]);
        for (int s = 7; s >= lowestSpeed && !stop_; --s) {
            api_.SetSpeed(ports[i], kSpeeds[s]);
            api_.Setup(-1, 2, -1, -1);  // two attempts for the first address of a speed
            observer_.OnSpeed(kSpeeds[s]);
            for (int address = firstAddress; address <= lastAddress; ++address)
                Probe(ports[i], address, kSpeeds[s], command, iniPath);
        }
    }
    // Reached after a stop as well, so the ports are released and the protocol is still written.
    for (int port : ports)
        api_.CloseComPort(port);

    if (!found_.empty())
        Add(kRule);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    Add("ПОИСК ЗАВЕРШЁН, время поиска: " + General5(seconds) + "сек");
    Add("Обработанно запросов: " + std::to_string(progress_));
    Add("Найдено устройств: " + std::to_string(found_.size()));

    // The file gets the lines gathered so far; the two "saved" lines added below reach the
    // observer but not the file.
    std::ofstream text(InFolder(folder, "lenvix.txt"), std::ios::binary | std::ios::trunc);
    for (const auto& line : lines_)
        text << line << "\r\n";
    text.close();
    Add("протокол сохранён в файле \"lenvix.txt\"");
    Add("а также в файле \"lenvix.ini\"");
    running_ = false;
    return true;
}

}  // namespace lenvix
