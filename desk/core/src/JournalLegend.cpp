/*
 * Steps the journal legend through closed (0), modes shown (1) and marks shown as well (2), and
 * holds the colour and bitmap tables for those two levels.
 */
#include "deskcore/JournalLegend.h"

namespace desk {

// Out-of-range states are pulled in before the step: -3 counts as 0 and opens to 1, while 5 gives
// the top value 2.
int LegendOpened(int state) { return state < 0 ? 1 : state >= 2 ? 2 : state + 1; }
// A state above 2 counts as 2, so 5 closes to 1.
int LegendClosed(int state) { return state <= 0 ? 0 : state > 2 ? 1 : state - 1; }

TLegendView LegendView(int state) {
    TLegendView view;
    view.Modes = state >= 1;
    view.Marks = state >= 2;
    view.OpenButton = state < 2;
    view.CloseButton = state >= 1;
    return view;
}

const std::array<TLegendEntry, 6> ModeLegend = {{
    {0xFF0000, "- плотность"},
    {0x008000, "- зарядка/отпуск"},
    {0xFFFF00, "- целостность"},
    {0x00FFFF, "- продувка"},
    {0x0000FF, "- торможение"},
    {0x00FF00, "- диагностика"},
}};

const std::array<TMarkEntry, 5> MarkLegend = {{
    {"kran_chet.bmp", "Утечка в тормозной сети. Возможно перекрытие концевого крана."},
    {"slow.bmp", "Начало прохода по  Замедленному отпуску"},
    {"feeling.bmp", "Чувствительный тормоз"},
    {"arrow.bmp", "Заужение ТМ"},
    {"leak.bmp", "Интенсивная утечка"},
}};

}  // namespace desk
