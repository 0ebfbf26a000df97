/*
 * Builds the table a channel panel shows: one function gives the captions, another the values, and
 * the row number alone ties them together. Rows 0 to 7 keep their meaning, while rows 8 to 10
 * switch between PID figures and RashTest figures, so both functions need the same PID choice and
 * must be changed together.
 */
#include "service/TerminalPanel.h"

#include "app/Vocabulary.h"
#include "stand/Vokt.h"

namespace service {

TPanelRows PanelCaptions(bool pidView) {
    TPanelRows rows{"Канал", "№ пути", "Pacx,ацп", "Д.тм,ацп", "Д.нм,ацп", "Pacx", "Д.тм", "Д.нм"};
    if (pidView) {
        rows[8] = "Пид. err";
        rows[9] = "Пид. val";
        rows[10] = "Связь";
    } else {
        rows[8] = "E расх";
        rows[9] = "Время";
        rows[10] = "Кол. запр";
    }
    return rows;
}

double PanelPressure(const stand::TVOKT& stand, int controller, int channel, bool filtered) {
    const stand::TChannel* ch = stand.GetChannel(controller, channel);
    // A missing channel gives app::NoValue, which the caller gets in place of a reading.
    if (!ch) return app::NoValue;
    return filtered ? ch->PressDevice.Filtered() : ch->PressDevice.LastValue;
}

TPanelRows PanelValues(const stand::TVOKT& stand, int controller, int channel, const TPanelView& view,
                       uint64_t now) {
    const stand::TController* c = stand.GetController(controller);
    const stand::TChannel* ch = stand.GetChannel(controller, channel);
    // Both lookups are checked before the first row is filled, so a bad index gives a default
    // table and not a half-filled one.
    if (!c || !ch) return {};
    const auto shown = [&](double atm, int decimals) {
        return app::FormatFixed(app::ToDisplayUnit(view.Unit, atm), decimals);
    };
    TPanelRows rows;
    rows[0] = std::to_string(channel + 1);
    rows[1] = std::to_string(ch->Way) + " (" + ch->ChannelWays.Join(';') + ")";
    rows[2] = app::FormatFixed(ch->FlowDevice.LastRaw, 2);
    rows[3] = app::FormatFixed(ch->PressDevice.LastRaw, 2);
    rows[4] = app::FormatFixed(c->NmDevice.LastRaw, 2);
    rows[5] = app::FormatFixed(ch->FlowDevice.Filtered(), 2);
    rows[6] = shown(PanelPressure(stand, controller, channel, view.Filtered), 4);
    rows[7] = shown(c->NmDevice.Filtered(), 2);
    if (view.PidView) {
        rows[8] = shown(ch->Pid.PrevError, 2);
        // The PID output is added only when both flags are set: target 5 with output 0.02 shows
        // 5.02, or plain 5 with either flag off.
        const bool pidOn = ch->Pid.Enable && ch->Pid.RunEnable;
        rows[9] = app::FormatFixed(ch->Regulator.Target + (pidOn ? ch->Pid.LastOutput : 0.0), 5);
        rows[10] = std::to_string(ch->LinkQuality() * 10) + "%";
    } else {
        rows[8] = std::to_string(ch->RashTest.Missing);
        // Whole seconds with the rest cut off: 2999 ms shows 2. Both times must come from the same
        // millisecond clock.
        rows[9] = std::to_string((now - view.RashSince) / 1000);
        rows[10] = std::to_string(ch->RashTest.Total);
    }
    return rows;
}

}  // namespace service
