/*
 * Asks about typed changes only while the question is still open; with nothing changed, or after
 * an answer, closing goes ahead. Also holds the editor's texts.
 */
#include "deskcore/EditorRules.h"

namespace desk {

TEditorClose EditorCloseAction(bool changed, bool decided) {
    return changed && !decided ? TEditorClose::Ask : TEditorClose::Cancel;
}

const char* const EditorCaption = "Редактор данных поезда";
const char* const EditorSaveTitle = "Сохранение";
const char* const EditorSaveQuestion = "Данные Справки о тормозах изменены. Сохранить изменения?";
const char* const EditorUpdateFailed =
    "Не удалось сохранить изменения в журнале. Запись осталась такой, какой была сохранена.";

}  // namespace desk
