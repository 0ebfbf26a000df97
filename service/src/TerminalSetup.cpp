/*
 * Prepares the texts of a setup window from the stand without changing it: the two selection lists
 * and the details of the chosen channel. List positions are the zero-based indexes the lookups
 * expect, although channels are captioned from 1.
 */
#include "service/TerminalSetup.h"

#include "stand/Vokt.h"

namespace service {

std::vector<std::string> SetupControllerItems(const stand::TVOKT& stand) {
    std::vector<std::string> items;
    for (int c = 0; c < stand.ControllerCount(); ++c)
        items.push_back("[" + std::to_string(c) + "]Контроллер " + std::to_string(c));
    return items;
}

std::vector<std::string> SetupChannelItems(const stand::TVOKT& stand, int controller) {
    std::vector<std::string> items;
    const stand::TController* c = stand.GetController(controller);
    // An unknown controller gives an empty list.
    if (!c) return items;
    for (int k = 0; k < c->ChannelCount(); ++k) items.push_back("Канал " + std::to_string(k + 1));
    return items;
}

TSetupView SetupView(const stand::TVOKT& stand, int controller, int channel) {
    TSetupView view;
    const stand::TController* c = stand.GetController(controller);
    if (!c) return view;
    view.Port = "№ порта: " + std::to_string(c->ComPort);
    const stand::TChannel* ch = c->GetChannel(channel);
    // With a controller but no channel, the view still shows the port and the controller's own
    // address, and HasChannel keeps its default.
    if (!ch) {
        view.Address = "Адрес: " + std::to_string(c->Adress);
        return view;
    }
    view.HasChannel = true;
    view.Active = ch->Active != 0;
    view.Address = "Адрес: " + std::to_string(ch->Address());
    view.Channel = std::to_string(channel + 1);
    // A channel waiting for a train has no track yet: -1 means nothing to a person.
    view.Track = ch->Way < 0 ? "не задан" : std::to_string(ch->Way);
    return view;
}

}  // namespace service
