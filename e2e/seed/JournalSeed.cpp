// Puts certificates into a station's journal before a window test starts:
//   e2e_journalseed STATION_FOLDER DD.MM.YYYY TRAIN [TRAIN...]
// One record per train number, an hour apart, on the given day.
#include "app/Settings.h"
#include "journal/JournalPrompts.h"
#include "journal/VoktDataBase.h"
#include "platform/Paths.h"

#include <cstdio>
#include <exception>
#include <string>

// Exit codes tell the caller what happened: 0 when every record was saved, 1 when a save was
// refused or an exception was caught, 2 for too few arguments. The first refused record ends the
// run.
int main(int argc, char** argv) {
    // Four is the minimum: the program name, the folder, the day and one train.
    if (argc < 4) {
        std::fprintf(stderr, "usage: e2e_journalseed STATION DD.MM.YYYY TRAIN...\n");
        return 2;
    }
    try {
        platform::SetProgramFolder(argv[1]);
        app::TVoktSettings settings;
        settings.Load(platform::JoinPath(argv[1], "config.ini"));
        journal::TScriptedPrompts prompts(true);
        journal::TVoktDataBase db(settings.JournalDB, settings, prompts);
        db.OpenJournal();
        const std::string day = argv[2];
        for (int i = 3; i < argc; ++i) {
            journal::TVU45Proxy r;
            // Train numbers start at argument 3, so the first record gets hour 08, the second 09
            // and the third 10, where the leading zero is dropped. The sixteenth (i = 18) gets 23,
            // the last hour of the day.
            const std::string hour = (i + 5 < 10 ? "0" : "") + std::to_string(i + 5);
            r.SetFieldText("DatePresentTrain", day);
            r.SetFieldText("DateBeginWork", day);
            r.SetFieldText("DateEndWork", day);
            r.SetFieldText("TimePresentTrain", hour + ":00");
            r.SetFieldText("TimeBeginWork", hour + ":05");
            r.SetFieldText("TimeEndWork", hour + ":45");
            r.SetFieldText("TrainNumber", argv[i]);
            r.SetFieldText("AllOs", "120");
            r.SetFieldText("Way", "4");
            r.SetFieldText("PressureGo", "5,2");
            r.SetFieldText("PressureEnd", "4,8");
            r.SetFieldText("DensityGo", "60");
            r.SetFieldText("DensityBrake", "58");
            // Forty samples run from 0.0 to 3.9 in steps of 0.1. The first twenty carry 1 and 5.2,
            // the rest 4 and 4.6 (5.2 - 0.6), so the curve has one step in the middle.
            for (int s = 0; s < 40; ++s)
                r.AddSample({s < 20 ? 1 : 4, s / 10.0, 5.2 - (s < 20 ? 0 : 0.6), 7.5, 100.0, ""});
            if (!db.SaveRecord(r, false)) {
                std::fprintf(stderr, "record %s not saved\n", argv[i]);
                return 1;
            }
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
