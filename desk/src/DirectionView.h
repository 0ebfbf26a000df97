#pragma once
// One direction's page: the slide panel of preview charts on the left and a
// tab per channel (or per track) on the right. Presenting a train happens
// here, when the operator picks a tab.
#include <QObject>
#include <functional>
#include <memory>
#include <vector>

#include "deskcore/FontScale.h"

class QScrollArea;
class QTabWidget;
class QToolButton;
class QWidget;

namespace app { struct TDirection; }
namespace journal { class TVoktDataBase; }
namespace ui { class TGraphControl; }

namespace desk {

class TChannelView;
struct TCurvePoint;

class TDirectionView : public QObject {
    Q_OBJECT
public:
    // `sheet` is the direction's page of the main window (not owned);
    // `direction` its IndexDir.
    TDirectionView(QWidget* sheet, int direction, int pageIndex);
    ~TDirectionView() override;

    void Build();
    // The main window's factors: the channel tabs' font and the slide
    // panel's width follow them.
    void Scale(double ky, double kx);
    bool Built() const { return built_; }
    void SetSelected(bool on) { selected_ = on; }
    bool Selected() const { return selected_; }
    TChannelView* SelectedChannel() const;
    const std::vector<std::unique_ptr<TChannelView>>& Channels() const { return channels_; }
    int Direction() const { return direction_; }
    QWidget* Sheet() const { return sheet_; }
    // The selection kind of the direction (SelectWay): 0, 1 or 2.
    int Kind() const;
    // A new measurement of (controller, channel).
    void ChannelUpdate(int controller, int channel);

    std::function<void()> OnTrainPresented;
    std::function<void()> OnSelectionChanged;
    std::function<void()> OnSelecting;
    std::function<void()> OnBlow;
    std::function<void(bool)> OnBlowDone;
    // The journal the channels' certificates go to.
    std::function<journal::TVoktDataBase*()> Journal;

private:
    void ChannelTabChanging();
    void ChannelTabChange(int page);
    void Restore();
    void SelectView(TChannelView* view);
    void HighlightPreview(ui::TGraphControl* preview);
    ui::TGraphControl* PreviewOf(const TChannelView& view) const;
    void PreviewClick(ui::TGraphControl* preview);
    void TestEnded(TChannelView& view);
    void CurvePoint(TChannelView& view, const TCurvePoint& point);
    void Slide();
    bool Expanded() const;
    const app::TDirection* Settings() const;
    void AddChannel(int controller, int channel, const QString& caption, int track);

    QWidget* sheet_;
    int direction_;
    int pageIndex_;
    bool selected_ = false;
    bool built_ = false;
    bool restoring_ = false;
    int previous_ = -1;
    TScale scale_;
    QWidget* panel_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QToolButton* slideButton_ = nullptr;
    QTabWidget* pages_ = nullptr;
    std::vector<std::unique_ptr<TChannelView>> channels_;
    std::vector<ui::TGraphControl*> previews_;
};

}  // namespace desk
