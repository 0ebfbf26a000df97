/*
 * Builds one direction's page and turns the pick of a tab into a presented train. Build fills
 * channels_ and previews_ in step, so index i is the same channel in both and its tab is page i +
 * 1. A tab click first notes the current page in previous_; the tab change that follows then
 * selects a busy channel, or asks the operator and presents a train, or goes back to previous_.
 * When a test ends, the selection moves to a channel that is still busy. restoring_ mutes the page
 * switches that the code makes itself.
 */
#include "DirectionView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

#include "ChannelView.h"
#include "OwnerTabs.h"
#include "app/Settings.h"
#include "app/Vocabulary.h"
#include "system/System.h"
#include "ui/GraphControl.h"
#include "ui/MessageBox.h"
#include "ui/NewTrain.h"
#include "ui/ViewHelpers.h"

namespace desk {

namespace {
constexpr int PanelWidth = 145;
constexpr int PreviewHeight = 155;
constexpr int ChannelFontSize = 10;  // the channel tabs' design size

QString TabCaption(int n) {
    return QString("   %1  ").arg(n);
}
}  // namespace

// The page is also the QObject parent, so Qt deletes this view along with it.
TDirectionView::TDirectionView(QWidget* sheet, int direction, int pageIndex)
    : QObject(sheet), sheet_(sheet), direction_(direction), pageIndex_(pageIndex) {}

// Defined here because the header only forward-declares TChannelView, and unique_ptr needs the
// whole type to delete it.
TDirectionView::~TDirectionView() = default;

// Matches on the Index value, not on the position in the list. Null when the settings hold no such
// direction.
const app::TDirection* TDirectionView::Settings() const {
    const app::TDirectionList& list = ovsys::System().Settings->Directions;
    for (int i = 0; i < list.Count(); ++i)
        if (list.Get(i).Index == direction_)
            return &list.Get(i);
    return nullptr;
}

// A direction missing from the settings counts as kind 0.
int TDirectionView::Kind() const {
    const app::TDirection* d = Settings();
    return d ? d->Policy : 0;
}

// SelectView leaves at most one view selected, so the first hit is the only one. Null when no
// channel is selected.
TChannelView* TDirectionView::SelectedChannel() const {
    for (const auto& v : channels_)
        if (v->Selected())
            return v.get();
    return nullptr;
}

// Makes the tab, its view and its preview together. A track of -1 means that none is assigned yet.
// The callbacks read OnBlow, OnBlowDone and Journal at the moment they fire, so the owner may set
// these after Build.
void TDirectionView::AddChannel(int controller, int channel, const QString& caption, int track) {
    auto view = std::make_unique<TChannelView>(pages_, direction_, channel, controller);
    pages_->setTabText(pages_->indexOf(view->Sheet()), caption);
    view->OnTestEnded = [this](TChannelView& v) { TestEnded(v); };
    view->OnBlowDone = [this](bool on) {
        if (OnBlowDone)
            OnBlowDone(on);
    };
    view->SetJournal([this] { return Journal ? Journal() : nullptr; });
    view->OnCurvePoint = [this](TChannelView& v, const TCurvePoint& p) { CurvePoint(v, p); };
    view->OnBlow = [this] {
        if (OnBlow)
            OnBlow();
    };
    // The track has to be set before the preview is made, because the preview's caption is then
    // taken from the view.
    if (track != -1)
        view->SetTrack(track);

    auto* preview = new ui::TGraphControl(scroll_->widget(), ui::TGraphSettings::From(*ovsys::System().Settings),
                                          ui::ImagesFolder());
    // With kind 2 several tracks may share one channel, so the channel number would repeat; the
    // running count keeps the names apart.
    preview->setObjectName(QString("grPreview%1_%2").arg(controller).arg(Kind() == 2 ? int(previews_.size()) : channel));
    preview->MakePreview(track == -1 ? caption : view->TrackCaption());
    preview->SetTrackNumber(track);
    preview->setFixedHeight(PreviewHeight);
    preview->setBackgroundRole(QPalette::Button);
    connect(preview, &ui::TGraphControl::Clicked, this, [this, preview] { PreviewClick(preview); });
    // The list layout ends in a stretch. Inserting at the current count puts the new preview after
    // the earlier ones and before that stretch.
    static_cast<QVBoxLayout*>(scroll_->widget()->layout())->insertWidget(int(previews_.size()), preview);
    previews_.push_back(preview);
    channels_.push_back(std::move(view));
}

void TDirectionView::Build() {
    if (built_)
        return;
    built_ = true;
    auto* layout = new QHBoxLayout(sheet_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);

    panel_ = new QWidget(sheet_);
    panel_->setFixedWidth(PanelWidth);
    auto* panelLayout = new QVBoxLayout(panel_);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    slideButton_ = new QToolButton(panel_);
    slideButton_->setText("<<");
    slideButton_->setToolTip("Скрыть или показать графики");
    slideButton_->setAccessibleName("Графики");
    connect(slideButton_, &QToolButton::clicked, this, [this] { Slide(); });
    panelLayout->addWidget(slideButton_, 0, Qt::AlignRight);
    scroll_ = new QScrollArea(panel_);
    scroll_->setWidgetResizable(true);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget(scroll_);
    auto* listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(3, 3, 3, 3);
    listLayout->addStretch(1);
    scroll_->setWidget(list);
    panelLayout->addWidget(scroll_, 1);
    layout->addWidget(panel_);

    auto* tabs = new TOwnerTabs(sheet_);
    // Tab 0 is hidden: tab k is channel view k - 1.
    tabs->SetLook([this](int index) {
        // A page whose view is not yet in channels_ counts as not busy, and so does hidden page 0.
        const bool busy = index >= 1 && index <= int(channels_.size()) && channels_[size_t(index - 1)]->IsBusy();
        return PageTabLook(index == pages_->currentIndex(), busy);
    });
    pages_ = tabs;
    pages_->setObjectName("pcChannels");
    QFont font("Courier New", ChannelFontSize);
    font.setBold(true);
    pages_->tabBar()->setFont(font);
    auto* background = new QLabel(pages_);
    background->setScaledContents(true);
    background->setPixmap(QPixmap(ui::ImagePath(pageIndex_ % 2 ? "NeChetBack.bmp" : "ChetBack.bmp")));
    pages_->addTab(background, "0");
    pages_->setTabVisible(0, false);
    layout->addWidget(pages_, 1);

    const stand::TVOKT& stand = *ovsys::System().Stand;
    const int kind = Kind();
    // Kinds 0 and 1 get a tab for each visible channel, numbered on across the controllers: two
    // controllers with 3 and 2 visible channels give tabs 1 to 5. The track is chosen later, when
    // a train is presented.
    if (kind == 0 || kind == 1) {
        int n = 0;
        for (int c = 0; c < stand.ControllerCount(); ++c) {
            const stand::TController* controller = stand.GetController(c);
            if (controller->Direction != direction_)
                continue;
            for (int ch = 0; ch < controller->ChannelCount(); ++ch)
                if (controller->Channels[size_t(ch)]->Visible)
                    AddChannel(c, ch, TabCaption(++n), -1);
        }
    } else if (const app::TDirection* d = Settings()) {
        // Here each track gets a tab, served by the first visible channel of this direction that
        // lists it. found stops both inner loops, so a track never gets two tabs; a track that no
        // channel lists gets none.
        for (int track : d->Ways.Items()) {
            bool found = false;
            for (int c = 0; c < stand.ControllerCount() && !found; ++c) {
                const stand::TController* controller = stand.GetController(c);
                if (controller->Direction != direction_)
                    continue;
                for (int ch = 0; ch < controller->ChannelCount() && !found; ++ch) {
                    const stand::TChannel& channel = *controller->Channels[size_t(ch)];
                    const auto& ways = channel.ChannelWays.Items();
                    if (!channel.Visible || std::find(ways.begin(), ways.end(), track) == ways.end())
                        continue;
                    found = true;
                    AddChannel(c, ch, QString(), track);
                    TChannelView& view = *channels_.back();
                    // The caption was passed empty, since the view can name its track only after
                    // AddChannel has set it.
                    pages_->setTabText(pages_->indexOf(view.Sheet()), view.TrackCaption());
                }
            }
        }
    }
    // The page starts with no channel shown. This comes before the connections below, so it starts
    // no ChannelTabChange.
    pages_->setCurrentIndex(0);
    connect(pages_->tabBar(), &QTabBar::tabBarClicked, this, [this](int) { ChannelTabChanging(); });
    // The change may ask the operator: the question runs after the tab
    // switch has returned, not inside it.
    connect(pages_, &QTabWidget::currentChanged, this, [this](int page) {
        // The flag is tested now, while the signal runs; by the time a queued call ran, Restore
        // would already have cleared it.
        if (!restoring_)
            QTimer::singleShot(0, this, [this, page] { ChannelTabChange(page); });
    });
}

// Runs on the click, before the bar switches pages, so the old page can still be read: page 3
// gives previous_ = 2, and hidden page 0 gives -1.
void TDirectionView::ChannelTabChanging() {
    if (pages_)
        previous_ = pages_->currentIndex() - 1;
    if (OnSelecting)
        OnSelecting();
}

// Goes back to the page that was left; previous_ = -1 leads to hidden page 0. The owner is told
// even so, because OnSelecting had announced a change.
void TDirectionView::Restore() {
    restoring_ = true;
    pages_->setCurrentIndex(previous_ + 1);
    restoring_ = false;
    if (OnSelectionChanged)
        OnSelectionChanged();
}

// Null deselects every channel.
void TDirectionView::SelectView(TChannelView* view) {
    for (const auto& v : channels_)
        v->Select(v.get() == view);
}

// Null puts all previews back to the plain colour. Without autoFillBackground the role would not
// be painted.
void TDirectionView::HighlightPreview(ui::TGraphControl* preview) {
    for (ui::TGraphControl* p : previews_) {
        p->setAutoFillBackground(true);
        p->setBackgroundRole(p == preview ? QPalette::Dark : QPalette::Button);
    }
}

// Compares addresses, not channel numbers, since two track tabs may share one channel.
ui::TGraphControl* TDirectionView::PreviewOf(const TChannelView& view) const {
    for (size_t i = 0; i < channels_.size(); ++i)
        if (channels_[i].get() == &view)
            return previews_[i];
    return nullptr;
}

// Settles a tab pick once the switch is over. Each refusal ends in Restore; each success sets
// previous_ to the new page, so that a later refusal returns to it.
void TDirectionView::ChannelTabChange(int page) {
    if (restoring_)
        return;
    TChannelView* v = page >= 1 && page <= int(channels_.size()) ? channels_[size_t(page - 1)].get() : nullptr;
    stand::TChannel* ch = v ? ovsys::System().Stand->GetChannel(v->ControllerIndex(), v->ChannelIndex()) : nullptr;
    if (!v || !ch) {
        Restore();
        return;
    }
    if (!ch->Enabled) {
        ui::MessageBox("Работа с данным путем запрещена", ui::mkInformation, ui::mbOK, "Настройки");
        Restore();
        return;
    }
    // A busy channel already has its train, so it is only brought to the front and nothing is
    // asked.
    if (v->IsBusy()) {
        SelectView(v);
        HighlightPreview(PreviewOf(*v));
        previous_ = page - 1;
        if (OnSelectionChanged)
            OnSelectionChanged();
        return;
    }

    const int kind = Kind();
    if (kind == 0 || kind == 1) {
        // Kind 1 offers the tracks of this channel, kind 0 those of the whole direction.
        std::vector<int> candidates;
        if (kind == 1) {
            candidates = ch->ChannelWays.Items();
        } else if (const app::TDirection* d = Settings()) {
            candidates = d->Ways.Items();
        }
        std::sort(candidates.begin(), candidates.end());
        // A track held by another view is left out; the view's own track does not count against
        // it. Candidates 3, 1, 2 with 2 held elsewhere give 1, 3.
        std::vector<int> free;
        for (int track : candidates) {
            bool held = false;
            for (const auto& other : channels_)
                held = held || (other.get() != v && other->Track() == track);
            if (!held)
                free.push_back(track);
        }
        ui::TfrmNewTrain dialog(*ovsys::System().Settings, sheet_->window());
        dialog.ScaleTo(scale_.Kx, scale_.Ky);
        // Accepting the dialog without a track, -1, is treated like a cancel.
        if (dialog.ChooseTrack(direction_, free) != QDialog::Accepted || dialog.ChosenTrack() == -1) {
            Restore();
            return;
        }
        const std::optional<int> track = dialog.ChosenTrack();
        v->SetTrack(*track);
        pages_->setTabText(page, QString("%1 || %2").arg(v->TabNumber()).arg(v->TrackCaption()));
        ui::TGraphControl* preview = PreviewOf(*v);
        preview->SetTrackNumber(*track);
        preview->SetCaption(pages_->tabText(page));
        HighlightPreview(preview);
    } else {
        // Track tabs may share one pneumatic channel, which can serve a single train at a time.
        // The message adds 1 because channel indexes start at 0.
        for (const auto& other : channels_) {
            if (other.get() == v || !other->SameChannel(*v) || !other->IsBusy())
                continue;
            ui::MessageBox(QString("Пневмоканал %1 системы используется на пути № %2\r\nПредъявление состава невозможно!")
                               .arg(v->ChannelIndex() + 1)
                               .arg(other->Track()),
                           ui::mkWarning, ui::mbOK);
            Restore();
            return;
        }
        if (ui::MessageBox("Предъявить состав к опробованию?", ui::mkConfirmation, ui::mbYes | ui::mbNo) != ui::mrYes) {
            Restore();
            return;
        }
        HighlightPreview(PreviewOf(*v));
    }
    // Selected before the mode is requested, so whatever the request calls back already finds this
    // view through SelectedChannel.
    SelectView(v);
    previous_ = page - 1;
    v->RequestMode(app::modPresented);
    if (OnTrainPresented)
        OnTrainPresented();
}

// Only the preview of a busy channel answers; a click on an idle one is ignored, so it never
// presents a train. The switch is muted because the selection has already been made here.
void TDirectionView::PreviewClick(ui::TGraphControl* preview) {
    for (size_t i = 0; i < previews_.size(); ++i) {
        if (previews_[i] != preview || !channels_[i]->IsBusy())
            continue;
        HighlightPreview(preview);
        SelectView(channels_[i].get());
        restoring_ = true;
        pages_->setCurrentIndex(int(i) + 1);
        restoring_ = false;
        previous_ = int(i);
        if (OnSelectionChanged)
            OnSelectionChanged();
        return;
    }
}

// Kinds 0 and 1 give the track up and return to the plain number, while a kind 2 tab belongs to
// its track and only has its chart cleared.
void TDirectionView::TestEnded(TChannelView& view) {
    ui::TGraphControl* preview = PreviewOf(view);
    if (Kind() != 2) {
        const int index = pages_->indexOf(view.Sheet());
        pages_->setTabText(index, TabCaption(view.TabNumber()));
        // Frees the track, so that ChannelTabChange can offer it to other channels again.
        view.SetTrack(-1);
        if (preview) {
            preview->Clear();
            preview->SetTrackNumber(-1);
            preview->SetCaption(TabCaption(view.TabNumber()));
        }
    } else if (preview) {
        preview->Clear();
    }
    // The first busy view in tab order takes over: with channels 2 and 4 still busy, 2 is shown.
    // With none busy, hidden page 0 is.
    TChannelView* next = nullptr;
    for (const auto& v : channels_)
        if (!next && v->IsBusy())
            next = v.get();
    SelectView(next);
    HighlightPreview(next ? PreviewOf(*next) : nullptr);
    restoring_ = true;
    pages_->setCurrentIndex(next ? pages_->indexOf(next->Sheet()) : 0);
    restoring_ = false;
    // The switch was muted, so previous_ has to be brought into line by hand.
    previous_ = pages_->currentIndex() - 1;
    if (OnSelectionChanged)
        OnSelectionChanged();
}

// AddPoint takes feed, flow, pressure and time in that order, which is not the order of the fields
// in TCurvePoint.
void TDirectionView::CurvePoint(TChannelView& view, const TCurvePoint& point) {
    if (ui::TGraphControl* preview = PreviewOf(view))
        preview->AddPoint(point.Mode, QString(), point.Feed, point.Flow, point.Pressure, point.Time);
}

// The button's text is the only record of the panel's state, so Slide and this test must use the
// same two strings.
bool TDirectionView::Expanded() const {
    return slideButton_->text() == "<<";
}

// Mind the order: ky comes first. A call before Build does nothing and is not remembered, so the
// factors must be given again afterwards.
void TDirectionView::Scale(double ky, double kx) {
    if (!built_ || !ScaleChanged(scale_, {kx, ky}))
        return;
    scale_ = {kx, ky};
    QFont font = pages_->tabBar()->font();
    font.setPointSize(ScaledFontSize(ChannelFontSize, FontFactor(scale_)));
    pages_->tabBar()->setFont(font);
    // A collapsed panel keeps its narrow width; Slide applies the stored factor when it opens.
    if (Expanded())
        panel_->setFixedWidth(ScaledLength(PanelWidth, kx));
}

// expanded is the state before the click, so each line below sets the opposite. Collapsed, the
// panel is just wide enough for the button, and the previews of busy channels hold their drawing.
void TDirectionView::Slide() {
    const bool expanded = Expanded();
    scroll_->setVisible(!expanded);
    panel_->setFixedWidth(expanded ? slideButton_->sizeHint().width() + 2 : ScaledLength(PanelWidth, scale_.Kx));
    slideButton_->setText(expanded ? ">>" : "<<");
    for (size_t i = 0; i < previews_.size(); ++i)
        if (channels_[i]->IsBusy())
            previews_[i]->HoldDrawing(expanded);
}

// There is no early exit: with kind 2 several track tabs may share the channel, and each must get
// the measurement.
void TDirectionView::ChannelUpdate(int controller, int channel) {
    for (const auto& v : channels_)
        if (v->ControllerIndex() == controller && v->ChannelIndex() == channel)
            v->ChannelUpdate();
}

}  // namespace desk
