#pragma once
// The questions the main window asks at start and at close.
#include <string>
#include <vector>

namespace desk {

extern const char* const InitFailedText;     // "Не удалось выполнить инициализацию системы."
extern const char* const InitCaption;        // "Ошибка инициализации"
extern const char* const NoDirectionsText;   // journal-only question
extern const char* const InstanceRunningText;
extern const char* const EmulationSuffix;    // " - Эмуляция"

// "Не удалось открыть порт(ы) COM1 и COM3. Проверьте настройки.\r\n
// Доступна работа с журналом и эмуляция. Продолжить?"; each port once, in
// the order given. Empty for no port.
std::string PortsQuestion(const std::vector<int>& failingPorts);
// "Не удалось считать направление №2. Проверьте настройки."
std::string DirectionMissingText(int number);

// What closing the window must do for the channels as they are.
struct TChannelClose {
    bool Busy = false;
    bool Saved = false;
};
struct TCloseDecision {
    bool Ask = false;
    std::string Question;        // asked once, whatever the number of channels
    std::vector<int> ToEnd;      // positions of the busy channels, in order
};
extern const char* const CloseCaption;  // "Завершение работы с системой"
// Unsaved results are named only when some busy channel really has them;
// busy channels whose results are all saved get a question that says so.
TCloseDecision DecideClose(const std::vector<TChannelClose>& channels);

}  // namespace desk
