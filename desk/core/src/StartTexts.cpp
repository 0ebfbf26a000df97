/*
 * Words the start-up failures and decides what to ask before closing, where an empty port question
 * or an empty ToEnd list means there is nothing to ask about.
 */
#include "deskcore/StartTexts.h"

namespace desk {

const char* const InitFailedText = "Не удалось выполнить инициализацию системы.";
const char* const InitCaption = "Ошибка инициализации";
const char* const NoDirectionsText =
    "Не задано ниодного направления. Проверьте настройки.\r\n"
    "Доступна только работа с журналом. Продолжить?";
const char* const InstanceRunningText = "Ошибка: Экземпляр программы уже запущен.";
const char* const EmulationSuffix = " - Эмуляция";
const char* const CloseCaption = "Завершение работы с системой";

// Names a port once, in order of first appearance: 3, 4, 3 gives "COM3 и COM4". An empty list
// gives an empty string instead of a question.
std::string PortsQuestion(const std::vector<int>& failingPorts) {
    std::vector<int> seen;
    std::string list;
    for (int port : failingPorts) {
        bool repeated = false;
        for (int s : seen)
            repeated = repeated || s == port;
        if (repeated)
            continue;
        // The joining word depends on seen being empty for the first port, so the port must be
        // added to seen after this line.
        list += (seen.empty() ? "COM" : " и COM") + std::to_string(port);
        seen.push_back(port);
    }
    if (seen.empty())
        return {};
    return "Не удалось открыть порт(ы) " + list + ". Проверьте настройки.\r\n" +
           "Доступна работа с журналом и эмуляция. Продолжить?";
}

std::string DirectionMissingText(int number) {
    return "Не удалось считать направление №" + std::to_string(number) + ". Проверьте настройки.";
}

// ToEnd holds positions in the given list, so they are valid only for that same list and order.
// One busy channel with unsaved results is enough to choose the stronger wording.
TCloseDecision DecideClose(const std::vector<TChannelClose>& channels) {
    TCloseDecision d;
    bool unsaved = false;
    for (size_t i = 0; i < channels.size(); ++i) {
        if (!channels[i].Busy)
            continue;
        d.ToEnd.push_back(int(i));
        unsaved = unsaved || !channels[i].Saved;
    }
    // With no busy channel the decision goes back with its defaults, and no question is filled in.
    if (d.ToEnd.empty())
        return d;
    d.Ask = true;
    d.Question = unsaved ? "Результаты опробования не сохранены. Завершить работу с системой?"
                         : "Опробование не завершено, результаты сохранены в журнале. "
                           "Завершить работу с системой?";
    return d;
}

}  // namespace desk
