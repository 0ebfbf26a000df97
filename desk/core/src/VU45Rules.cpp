/*
 * Decides what the operator is asked or refused when work with a train starts and ends, and names
 * the file for a diagnostic mode. The rules keep no state and carry nothing out: they return a
 * verdict or a kind of question, and acting on it is left to the caller. CheckStart tests density
 * and integrity, and other modes get the default verdict.
 */
#include "deskcore/VU45Rules.h"

#include <cstdio>

#include "app/Vocabulary.h"

namespace desk {

const char* const EndTitle = "Завершение работы с поездом";
const char* const AbandonText = "Данные Справки о тормозах изменены. Прервать работу с поездом?";
const char* const SaveText = "Сохранить данные в журнале работы?";
const char* const SaveFailedText =
    "Не удалось сохранить справку ВУ-45 в журнале работы.\r\n"
    "Данные поезда не потеряны: устраните причину и завершите работу с поездом ещё раз.";

// An integrity check needs a charged pipe: a larger flow means it is not.
constexpr double chargedFlowLimit = 2500;

std::string InfoLine(int64_t sincePresentMs, int hour, int minute, int second, const std::string& text) {
    // A negative elapsed time is shown as 00:00, while 125000 ms gives "02:05" before the clock
    // time in brackets.
    if (sincePresentMs < 0)
        sincePresentMs = 0;
    const int64_t seconds = sincePresentMs / 1000;
    char head[48];
    std::snprintf(head, sizeof head, "%02lld:%02lld (%02d:%02d:%02d) ", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60), hour, minute, second);
    return head + text;
}

TEndQuestion EndQuestion(int formMode, bool changed, bool askToSave) {
    // In the presented mode a question comes up only for changed data, and it is Abandon. In a
    // busy mode it is Save whatever changed says. Without askToSave there is no question at all.
    if (formMode == app::modPresented)
        return changed && askToSave ? TEndQuestion::Abandon : TEndQuestion::None;
    if (app::IsBusyMode(formMode) && askToSave)
        return TEndQuestion::Save;
    return TEndQuestion::None;
}

TStartCheck CheckStart(const TStartInput& input) {
    if (input.Mode == app::modDensity) {
        // Zero axles refuse the start outright, so this comes before the unstable flow, which only
        // raises a question.
        if (input.Axles == 0)
            return {TStartVerdict::Refuse, "Укажите число осей поезда."};
        if (!input.FlowStable)
            return {TStartVerdict::AskUnstable,
                    "Утечки в тормозной магистрали не стабилизировались!\r\n"
                    "Выполнить проверку плотности с отметкой несоответствия?\r\r\n"
                    "При повторной проверке отметка снимется."};
    }
    if (input.Mode == app::modIntegrality) {
        // A flow of exactly 2500 still passes. The wave check is reached only after that, and it
        // applies only with the radio head.
        if (input.Flow > chargedFlowLimit)
            return {TStartVerdict::Refuse, "Тормозная сеть не заряжена. Проверка целостности невозможна!"};
        if (input.RadioHead && input.WaveRegistered)
            return {TStartVerdict::RefuseNotice, "Не возможно выполнить операцию. Дождитесь сброса тормозных волн."};
    }
    return {};
}

bool RunsAlgorithm(int mode) {
    return mode == app::modIntegrality || mode == app::modFeeling || mode == app::modSlowBraking ||
           mode == app::modArrow;
}

std::string AlgorithmFile(const std::string& programFolder, int mode, bool radioHead) {
    std::string path = programFolder;
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += "Rejims/" + app::ModeName(mode);
    // Only these two modes switch to a separate name with the radio head; other modes keep one
    // name either way. Folder "/opt/desk" gives a path starting "/opt/desk/Rejims/", and an empty
    // folder gives a relative one.
    if (radioHead && (mode == app::modIntegrality || mode == app::modFeeling))
        path += "_r";
    return path + ".txt";
}

}  // namespace desk
