/*
 * Builds the rows for direction, controller and channel from the settings and the stand, then
 * turns the typed texts into a regulator request and hands it to one channel. Each list narrows
 * the next: a direction's position gives its controllers, and a controller's index gives its
 * channels.
 */
#include "dialogcore/Discharge.h"

#include "app/Settings.h"
#include "app/Vocabulary.h"
#include "stand/Vokt.h"

namespace dialogcore {

std::vector<std::string> DirectionNames(const app::TVoktSettings& settings)
{
    std::vector<std::string> names;
    for (int i = 0; i < settings.Directions.Count(); ++i)
        names.push_back(settings.Directions.Get(i).Name);
    return names;
}

std::vector<TControllerItem> ControllerItems(const app::TVoktSettings& settings,
                                             const stand::TVOKT& stand, int position)
{
    std::vector<TControllerItem> items;
    if (position < 0 || position >= settings.Directions.Count())
        return items;
    // Position and index are different numbers: the direction in row 0 may carry index 4, and
    // controllers store the index.
    const int direction = settings.Directions.Get(position).Index;
    for (int c = 0; c < stand.ControllerCount(); ++c) {
        if (stand.GetController(c)->Direction == direction)
            items.push_back({c, "Контроллер" + std::to_string(c)});
    }
    return items;
}

std::vector<TChannelItem> ChannelItems(const stand::TVOKT& stand, int controller)
{
    std::vector<TChannelItem> items;
    const stand::TController* c = stand.GetController(controller);
    // An unknown controller gives an empty list, not an error.
    if (c == nullptr)
        return items;
    for (int ch = 0; ch < c->ChannelCount(); ++ch)
        items.push_back({controller, ch, "Пути: " + c->GetChannel(ch)->ChannelWays.Join(',')});
    return items;
}

std::string RateText(double rate) { return app::FormatFloat(rate); }

stand::TTargetRequest DischargeRequest(std::string_view target, std::string_view rate, double tempDown)
{
    stand::TTargetRequest request;
    request.Fast = true;
    request.Keep = false;
    // The target is read as a whole number, so "1.5" does not read and becomes 0, a full
    // discharge.
    request.Target = double(app::TryParseInt(target).value_or(0));
    request.RiseRate = 0;
    // A rate of nothing would leave the pipe charged for ever.
    const std::optional<double> typed = app::TryParseFloat(rate);
    // Zero and negative rates fall back to tempDown just as unreadable text does; tempDown itself
    // is not checked.
    request.FallRate = typed && *typed > 0 ? *typed : tempDown;
    request.NoCorrection = false;
    return request;
}

bool Discharge(stand::TVOKT& stand, int controller, int channel, const stand::TTargetRequest& request)
{
    stand::TChannel* ch = stand.GetChannel(controller, channel);
    if (ch == nullptr)
        return false;
    ch->SetTarget(request);
    return true;
}

std::string DischargeQuestion(const TChannelItem& item)
{
    return "На канале предъявлен состав (" + item.Text + ").\nВсё равно выполнить разрядку?";
}

}  // namespace dialogcore
