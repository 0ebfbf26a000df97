#pragma once
// The record editor's closing: what happens to typed data when the operator
// leaves without "Сохранить".
namespace desk {

enum class TEditorClose {
    Cancel,  // nothing typed: close, the record stays as it was
    Ask,     // ask EditorSaveQuestion; Yes stores, No drops the typing
};
// `decided`: "Отмена" already asked, so closing does not ask twice.
TEditorClose EditorCloseAction(bool changed, bool decided);

extern const char* const EditorCaption;        // "Редактор данных поезда"
extern const char* const EditorSaveTitle;      // "Сохранение"
extern const char* const EditorSaveQuestion;   // "Данные Справки о тормозах изменены. Сохранить изменения?"
extern const char* const EditorUpdateFailed;   // the journal did not take the changes

}  // namespace desk
