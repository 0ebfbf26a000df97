// The main window's two rows of mode buttons and what each one asks of the
// selected channel.
#include "desk/MainWindow.h"

#include <QGridLayout>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>

#include "ChannelView.h"
#include "DirectionView.h"
#include "app/Settings.h"
#include "app/Vocabulary.h"
#include "stand/Vokt.h"
#include "system/System.h"
#include "ui/MessageBox.h"

namespace desk {

namespace {

// Lays out the mode buttons, turns clicks into requests to the selected channel's view, and paints
// the state that comes back. A mode click goes through Request to the view, then UpdateControls
// computes a TControlState from the view and ApplyControls puts it on the widgets. The buttons
// keep no mode of their own, so the refresh after a request brings them back to what the view
// reports. LayoutButtons must run before anything that refreshes, since the other methods use the
// widgets it creates.
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, bool checkable = false) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // Captions may carry padding, as "Начать осмотр " does; a screen reader gets the name without
    // it.
    b->setAccessibleName(caption.trimmed());
    b->setCheckable(checkable);
    // Each button starts disabled and waits for ApplyControls to allow it.
    b->setEnabled(false);
    b->setMinimumHeight(DesignButtonHeight);
    QFont font = b->font();
    font.setPointSize(DesignButtonFontSize);
    font.setBold(true);
    b->setFont(font);
    return b;
}

}  // namespace

void TfrmMain::LayoutButtons() {
    auto* grid = new QGridLayout(pnlControls);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    sbBegin = MakeButton(pnlControls, "sbBegin", "Начать осмотр ");
    sbFastLoad = MakeButton(pnlControls, "sbFastLoad", "Уск. зарядка", true);
    sbIntegrality = MakeButton(pnlControls, "sbIntegrality", "Целостность", true);
    sbDensity = MakeButton(pnlControls, "sbDensity", "Плотность", true);
    sbBraking = MakeButton(pnlControls, "sbBraking", "Торможение");
    sbFastFurLough = MakeButton(pnlControls, "sbFastFurLough", "Уск. отпуск", true);
    sbBlow = MakeButton(pnlControls, "sbBlow", "Продувка");
    cbRadio = MakeButton(pnlControls, "cbRadio", "Радиосервер ВЫКЛ", true);
    sbLoad = MakeButton(pnlControls, "sbLoad", "Зарядка");
    pnlIndikate = new QLabel(pnlControls);
    pnlIndikate->setObjectName("pnlIndikate");
    pnlIndikate->setAlignment(Qt::AlignCenter);
    pnlIndikate->setFrameShape(QFrame::Panel);
    pnlIndikate->setFrameShadow(QFrame::Sunken);
    QFont indikateFont = pnlIndikate->font();
    indikateFont.setBold(true);
    indikateFont.setPointSize(DesignButtonFontSize + 2);
    pnlIndikate->setFont(indikateFont);
    sbDeepBraking = MakeButton(pnlControls, "sbDeepBraking", "Глубокое торм.");
    sbFurLough = MakeButton(pnlControls, "sbFurLough", "Отпуск");
    sbEnd = MakeButton(pnlControls, "sbEnd", "Закончить");
    sbSaveMeas = MakeButton(pnlControls, "sbSaveMeas", "Сохранить");
    sbSaveMeas->setToolTip("Сохранить данные в журнале работы, не заканчивая опробования");
    btnZerro = MakeButton(pnlControls, "btnZerro", "0");
    btnZerro->setAccessibleName("Сброс давления до 0");
    btnZerro->setToolTip("Сброс давления до 0");
    Button1 = MakeButton(pnlControls, "Button1", "Провокация ЧТ");

    // Index is row * 7 + column: sbDeepBraking at 11 sits in row 1, column 4. The indicator spans
    // two columns and so fills two entries, which keeps the later indexes in step with
    // TControlState::Enabled.
    cells_ = {sbBegin, sbFastLoad, sbIntegrality, sbDensity, sbBraking, sbFastFurLough, sbBlow,
              cbRadio, sbLoad, pnlIndikate, pnlIndikate, sbDeepBraking, sbFurLough, sbEnd};
    for (int k = 0; k < 7; ++k)
        grid->addWidget(cells_[size_t(k)], 0, k);
    grid->addWidget(cbRadio, 1, 0);
    grid->addWidget(sbLoad, 1, 1);
    grid->addWidget(pnlIndikate, 1, 2, 1, 2);
    grid->addWidget(sbDeepBraking, 1, 4);
    grid->addWidget(sbFurLough, 1, 5);
    const bool saveButton = ovsys::System().Settings->VisibleSaveBtn;
    // Save and End share the one grid cell in column 6, so a hidden Save leaves its room to End.
    auto* endCell = new QWidget(pnlControls);
    auto* endLayout = new QHBoxLayout(endCell);
    endLayout->setContentsMargins(0, 0, 0, 0);
    endLayout->setSpacing(4);
    if (saveButton)
        endLayout->addWidget(sbSaveMeas);
    else
        sbSaveMeas->hide();
    endLayout->addWidget(sbEnd);
    grid->addWidget(endCell, 1, 6);
    grid->addWidget(Button1, 0, 7);
    grid->addWidget(btnZerro, 1, 7);
    // Column 7, with the two service buttons, gets no stretch and takes no share of the spare
    // width.
    for (int k = 0; k < 7; ++k)
        grid->setColumnStretch(k, 1);

    connect(sbBegin, &QPushButton::clicked, this, [this] { BeginClicked(); });
    connect(sbBlow, &QPushButton::clicked, this, [this] { Request(app::modBlow); });
    connect(sbLoad, &QPushButton::clicked, this, [this] { Request(app::modLoad); });
    connect(sbFurLough, &QPushButton::clicked, this, [this] { Request(app::modFurLough); });
    connect(sbBraking, &QPushButton::clicked, this, [this] { Request(app::modBraking); });
    connect(sbDeepBraking, &QPushButton::clicked, this, [this] { Request(app::modSlowBraking); });
    // The switches answer toggled, not clicked: a screen reader toggles a
    // checkable button without clicking it. The window's own refresh sets
    // them with their signals blocked (ApplyControls).
    connect(sbDensity, &QPushButton::toggled, this, [this] { Request(app::modDensity); });
    connect(sbFastLoad, &QPushButton::toggled, this, [this] { ToggleRequest(sbFastLoad, app::modFastLoad); });
    connect(sbIntegrality, &QPushButton::toggled, this, [this] { ToggleRequest(sbIntegrality, app::modIntegrality); });
    connect(sbFastFurLough, &QPushButton::toggled, this,
            [this] { ToggleRequest(sbFastFurLough, app::modFastFurLough); });
    connect(sbEnd, &QPushButton::clicked, this, [this] { EndClicked(); });
    connect(sbSaveMeas, &QPushButton::clicked, this, [this] { SaveClicked(); });
    // Only the caption follows the switch here; its position is read when an inspection begins.
    connect(cbRadio, &QPushButton::toggled, this, [this](bool on) { ShowRadioCaption(on); });
    connect(Button1, &QPushButton::clicked, this, [this] {
        if (TChannelView* v = SelectedChannel()) {
            v->StartFeelingSearch();
            UpdateControls();
        }
    });
    connect(btnZerro, &QPushButton::clicked, this, [this] {
        TChannelView* v = SelectedChannel();
        // Goes straight to the stand's channel rather than through RequestMode. Having no selected
        // view, or no channel under its indexes, ends the click quietly.
        stand::TChannel* ch = v ? ovsys::System().Stand->GetChannel(v->ControllerIndex(), v->ChannelIndex()) : nullptr;
        if (!ch)
            return;
        // Found by its controller and channel, never by list position.
        stand::TTargetRequest request;
        request.Fast = true;
        request.Keep = true;
        request.Target = 0;
        ch->SetTarget(request);
    });
}

// Shows a computed state and decides almost nothing itself; the zero button alone depends directly
// on the selection.
void TfrmMain::ApplyControls(const TControlState& s) {
    // The mode indicator (cells 9 and 10) only shows; it stays enabled.
    for (int c = 0; c < CellCount; ++c)
        if (c != 9 && c != cellIndikate)
            cells_[size_t(c)]->setEnabled(s.Enabled[size_t(c)]);
    // Save is outside cells_, so the loop above does not reach it.
    sbSaveMeas->setEnabled(s.SaveEnabled);
    cbRadio->setVisible(s.RadioVisible);
    {
        // Unblocked, a refresh would turn into a command: if FastLoadDown went false while the
        // button was down, toggled would fire and ToggleRequest would ask for modFurLough.
        const QSignalBlocker radio(cbRadio), fastLoad(sbFastLoad), fastFurLough(sbFastFurLough),
            integrality(sbIntegrality), density(sbDensity);
        // The pressure readings refresh the buttons many times a second: a
        // presented train's switch is left as the operator set it.
        if (s.RadioFollows)
            cbRadio->setChecked(s.RadioChecked);
        sbFastLoad->setChecked(s.FastLoadDown);
        sbFastFurLough->setChecked(s.FastFurLoughDown);
        sbIntegrality->setChecked(s.IntegralityDown);
        sbDensity->setChecked(s.DensityDown);
    }
    // The blocked signal could not update the caption, so it is set from the switch's final
    // position.
    ShowRadioCaption(cbRadio->isChecked());
    pnlIndikate->setText(QString::fromStdString(s.Indikate));
    miDiagnostic->setEnabled(s.DiagnosticMenu);
    miDeepBraking->setEnabled(s.DeepBrakingMenu);
    miFeelingUp->setEnabled(s.FeelingUp);
    miArrow->setEnabled(s.Arrow);
    Button1->setEnabled(s.FeelingUp);
    btnZerro->setEnabled(SelectedChannel() != nullptr);
}

void TfrmMain::ShowRadioCaption(bool on) {
    const QString caption = QString::fromStdString(RadioCaption(on));
    cbRadio->setText(caption);
    cbRadio->setAccessibleName(caption);
}

// With no channel selected, the default TSelectedChannel goes to ComputeControls. The braces fill
// it by position, so their order must match the struct's fields.
void TfrmMain::UpdateControls() {
    TSelectedChannel selected;
    if (TChannelView* v = SelectedChannel())
        selected = {true, v->Mode(), v->Diagnostic(), v->IsSaved(), v->RadioOn()};
    ApplyControls(ComputeControls(selected, ovsys::System().Settings->EnableRadio));
}

void TfrmMain::ResetControls() {
    // The desk:: prefix is needed: inside the class the plain name finds this method, which takes
    // no argument.
    ApplyControls(desk::ResetControls(ovsys::System().Settings->EnableRadio));
}

// Called through the OnModeChanged handler that BeginClicked installs.
void TfrmMain::ModeChanged() {
    UpdateControls();
    TChannelView* v = SelectedChannel();
    bool anyRunning = false;
    if (TDirectionView* d = SelectedDirection())
        for (const auto& c : d->Channels())
            anyRunning = anyRunning || c->Mode() > 0;
    // The direction's caption returns when no channel is selected, or when the selected one is at
    // modNone and no other in its direction runs. If a neighbour still has a mode above 0, the
    // caption is left alone.
    if (!v || (v->Mode() == app::modNone && !anyRunning))
        ShowDirectionCaption();
}

void TfrmMain::Request(int mode) {
    TChannelView* v = SelectedChannel();
    if (!v)
        return;
    v->RequestMode(mode);
    UpdateControls();
}

// toggled arrives after the button has changed, so isChecked is the new position: pressing asks
// for the given mode, releasing asks for modFurLough.
void TfrmMain::ToggleRequest(QPushButton* button, int mode) {
    Request(button->isChecked() ? mode : app::modFurLough);
}

void TfrmMain::BeginClicked() {
    TChannelView* v = SelectedChannel();
    if (!v)
        return;
    // Set before Begin, so a mode change reported during the start already reaches the window.
    // Assigning replaces the handler, so repeated starts do not pile up calls.
    v->OnModeChanged = [this](TChannelView&) { ModeChanged(); };
    const app::TVoktSettings& settings = *ovsys::System().Settings;
    // The switch counts only while radio is enabled in the settings; a position left checked is
    // otherwise ignored.
    v->Begin(settings.StartMode, settings.EnableRadio && cbRadio->isChecked());
    UpdateControls();
}

void TfrmMain::EndClicked() {
    TChannelView* v = SelectedChannel();
    if (!v)
        return;
    // The question is put only for a saved channel; an unsaved one goes directly to End. Any
    // answer but Yes leaves the channel as it was.
    if (v->IsSaved() &&
        ui::MessageBox("Завершение работы со сбросом \n\rдавления в тормозной магистрали", ui::mkConfirmation,
                       ui::mbYes | ui::mbNo, "Завершение опробования") != ui::mrYes)
        return;
    v->End(true);
    UpdateControls();
}

void TfrmMain::SaveClicked() {
    TChannelView* v = SelectedChannel();
    // Without a selected channel the condition stops before the question. The refresh below runs
    // whatever the answer.
    if (v && ui::MessageBox("Сохранить данные в журнале работы?", ui::mkConfirmation, ui::mbYes | ui::mbNo,
                            "Завершение опробования") == ui::mrYes)
        v->SaveResults();
    UpdateControls();
}

}  // namespace desk
