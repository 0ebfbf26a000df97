/*
 * Fills a record from constants and simple formulas, with no clock or random source, so equal
 * arguments give equal data. The text fields go in first, then the samples and the two thinner
 * block series, then the table rows and comments. The modified state is cleared last, just before
 * ownership passes to the caller.
 */
#include "DemoRecord.h"

#include <cmath>

namespace reports::test {

std::unique_ptr<journal::TVU45Proxy> DemoRecord(double minutes, int comments,
                                                const std::vector<std::string>& pressAxis)
{
    auto r = std::make_unique<journal::TVU45Proxy>();
    const std::pair<const char*, const char*> fields[] = {
        {"TrainNumber", "2417"},      {"LocoSeries", "2ТЭ116 №1234"}, {"Way", "3"},
        {"Bulk", "5200"},             {"AllOs", "280"},               {"ForMultip", "182"},
        {"WantManualOs", "14"},       {"ManualOs", "16"},             {"AllEnterOs", "280"},
        {"AllPress", "196,0"},        {"EndVagon", "58213470"},       {"OperatorName", "Иванова А.П."},
        {"BeginInspector", "Сидоров"}, {"EndInspector", "Петров"},     {"DatePresentTrain", "16.12.2026"},
        {"TimePresentTrain", "07:55"}, {"DateBeginWork", "16.12.2026"}, {"TimeBeginWork", "08:10"},
        {"DateEndWork", "16.12.2026"}, {"TimeEndWork", "09:40"},       {"PressureGo", "5,2"},
        {"StepOfBreak", "1,5"},      {"TimeZO", "125000"},           {"Composit", "45"},
        {"PressureEnd", "4,8"},      {"TimeLeft", "31"},             {"DensityGo", "120"},
        {"DensityBrake", "95"},       {"ExitShtok", "60"},            {"ExitShtok2", "70"},
        {"MiddleVagon1", "5512"},     {"MiddleVagon2", "5530"},
    };
    for (const auto& [name, value] : fields)
        r->SetFieldText(name, value);
    // Whole seconds, fraction dropped. The loop includes both ends, so 1.5 minutes give 91
    // samples, from 0 to 90.
    const int samples = static_cast<int>(minutes * 60);
    const int modes[] = {1, 2, 3, 4, 5, 0};
    for (int i = 0; i <= samples; ++i) {
        const double t = i / 60.0;
        // The mode changes every 600 samples, or ten minutes. Sample 3000 is the first with mode
        // 0, and sample 3600 starts again at mode 1.
        const int mode = modes[(i / 600) % 6];
        const double pressure = 5.0 + 0.3 * std::sin(t / 3.0) - (mode == 5 ? 1.2 : 0);
        std::string label = i % 600 == 0 ? "Режим " + std::to_string(mode) : std::string();
        r->AddSample({mode, t, pressure, 7.6, 400 + 300 * std::cos(t / 5.0), label});
        // The blocks get a point every 30 seconds, slightly below the main pressure.
        if (i % 30 == 0) {
            r->BlockSeries(0)->push_back({t, pressure - 0.05});
            r->BlockSeries(1)->push_back({t, pressure - 0.25});
        }
    }
    // Row 2, for example, gets "56" and "150,0".
    for (std::size_t i = 0; i < pressAxis.size(); ++i)
        r->AddTableRow(pressAxis[i], std::to_string(40 + 8 * int(i)), std::to_string(120 + 15 * int(i)) + ",0");
    for (int i = 0; i < comments; ++i) {
        auto c = std::make_unique<journal::TComment>();
        c->Text = "Замечание " + std::to_string(i + 1) + ": утечка у вагона " + std::to_string(5500 + i);
        r->Comments.Add(std::move(c));
    }
    r->ClearModified();
    return r;
}

}  // namespace reports::test
