#pragma once
// One channel (or track) tab of a direction: the channel's chart and live
// readings, and the road by which the mode buttons reach the channel. Every
// request goes through the channel's test object, which the certificate form
// will share.
#include <QString>
#include <cstdint>
#include <functional>

#include "deskcore/ChannelTest.h"

class QLabel;
class QTabWidget;
class QWidget;

namespace journal { class TVoktDataBase; }
namespace ui { class TGraphControl; }

namespace desk {

struct TCurvePoint {
    double Time = 0;      // minutes since the train was presented
    double Pressure = 0;
    double Feed = 0;
    double Flow = 0;
    int Mode = -1;
};

class TfrmVU45;

class TChannelView {
public:
    // Adds a tab at the end of `pages` for controller `controller`, channel
    // `channel`; the tab's icon is "idle" and its caption empty.
    TChannelView(QTabWidget* pages, int direction, int channel, int controller);
    ~TChannelView();
    TChannelView(const TChannelView&) = delete;
    TChannelView& operator=(const TChannelView&) = delete;

    void Begin(int startMode, bool radio);
    // False when the form (or the operator) refused the mode.
    bool RequestMode(int mode);
    // Ends the test; returns once the channel is idle again.
    void End(bool withSaveQuestion);
    // Stores the results now; the train stays. False (and the operator
    // told) when the journal refused them.
    bool SaveResults();
    void StartFeelingSearch();
    void StartNarrowingSearch();
    void ClearDiagnostic();
    void Select(bool on);
    bool Selected() const { return selected_; }

    void SetTrack(int track);
    int Track() const { return track_; }
    QString TrackName();
    QString TrackCaption();

    bool IsBusy() const { return test_.IsBusy(); }
    bool IsSaved() const { return test_.Saved; }
    TfrmVU45* Form() const { return form_; }
    // Where the certificate form saves its train.
    void SetJournal(std::function<journal::TVoktDataBase*()> journal);
    bool RadioOn() const { return test_.RadioMode(); }
    bool Diagnostic() const { return test_.Diagnostic; }
    int Mode() const { return test_.Mode(); }
    int64_t BeginTick() const { return test_.BeginTick(); }
    int ControllerIndex() const { return controller_; }
    int ChannelIndex() const { return channel_; }
    bool SameChannel(const TChannelView& other) const {
        return controller_ == other.controller_ && channel_ == other.channel_;
    }
    QWidget* Sheet() const { return sheet_; }
    int TabNumber() const { return tabNumber_; }

    // A new measurement of this channel (main thread, at the stand's rate).
    void ChannelUpdate();

    std::function<void(TChannelView&)> OnTestEnded;
    std::function<void(TChannelView&)> OnModeChanged;
    std::function<void(TChannelView&, const TCurvePoint&)> OnCurvePoint;
    // Blowing was requested (the main window's blow-done flag).
    std::function<void()> OnBlow;
    // The chosen brake step sets or clears the blow-done flag.
    std::function<void(bool)> OnBlowDone;

private:
    void SetIcon(int icon);
    void ShowState();

    QTabWidget* pages_;
    QWidget* sheet_ = nullptr;
    ui::TGraphControl* chart_ = nullptr;
    QLabel* lblMode_ = nullptr;
    QLabel* lblValues_ = nullptr;
    TfrmVU45* form_ = nullptr;
    int direction_;
    int channel_;
    int controller_;
    int tabNumber_;
    int track_ = -1;
    QString trackName_;
    bool selected_ = false;
    uint16_t points_ = 0;
    TChannelTest test_;
};

}  // namespace desk
