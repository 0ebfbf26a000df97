// "Пример работы" of the service terminal: what it offers and shows; the
// rules are service::StartExample and its kin.
#include "TerminalParts.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/Paths.h"
#include "ui/MessageBox.h"

namespace servicewin {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

// Without diagnostics the whole group is disabled. The button handlers rely on this, as they
// dereference diagnostics_ without a check of their own.
TExampleGroup::TExampleGroup(TTerminalShared& shared, algo::TDiagnosticInfo* diagnostics, QWidget* parent)
    : QGroupBox("Пример работы", parent), shared_(shared), diagnostics_(diagnostics) {
    auto* form = new QFormLayout(this);
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    edController = new QLineEdit(this);
    edChannel = new QLineEdit(this);
    form->addRow("Контроллер", edController);
    form->addRow("Канал", edChannel);
    cbMode = new QComboBox(this);
    for (const std::string& mode : service::ExampleModes()) cbMode->addItem(Q(mode));
    cbMode->setAccessibleName("Режим");
    form->addRow(cbMode);
    btnStart = new QPushButton("Начать диагностику", this);
    btnEnd = new QPushButton("Закончить диагностику", this);
    lblMode = new QLabel(this);
    lblMode->setAccessibleName("Режим канала");
    lblMode->setFrameShape(QFrame::StyledPanel);
    btnFlowWave = new QPushButton("Волна FLow", this);
    gbStability = new TStabilityGroup(this);
    // The list names QWidget* outright because the pointers are of different classes and no common
    // type could be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{btnStart, btnEnd, lblMode, btnFlowWave, gbStability})
        form->addRow(w);
    setEnabled(diagnostics_ != nullptr);
    // Another channel typed: its figures at once, not at its next update.
    for (QLineEdit* e : {edController, edChannel})
        connect(e, &QLineEdit::textChanged, this, [this] { ShowStability(); });

    connect(btnStart, &QPushButton::clicked, this, [this] {
        // The service returns its refusal as text, and an empty string means there is nothing to
        // report. Controller, channel and mode are read at the click.
        const std::string error = service::StartExample(*diagnostics_, shared_.Settings, platform::ProgramFolder(),
                                                        Chosen(), cbMode->currentText().toStdString());
        if (!error.empty()) ui::MessageBox(Q(error), ui::mkWarning, ui::mbOK);
    });
    connect(btnEnd, &QPushButton::clicked, this, [this] {
        const std::string error = service::EndExample(*diagnostics_, Chosen());
        if (!error.empty()) ui::MessageBox(Q(error), ui::mkWarning, ui::mbOK);
    });
    connect(btnFlowWave, &QPushButton::clicked, this, [this] { service::FlowWave(*diagnostics_, Chosen()); });
}

// Nothing is cached: each caller parses the two fields again, so the text in them is the only
// record of the choice. A bad entry comes back in Error.
service::TExampleChannel TExampleGroup::Chosen() const {
    return service::ParseExampleChannel(shared_.Stand, edController->text().toStdString(),
                                        edChannel->text().toStdString());
}

// Channels are counted from zero in code and from one in the field: channel 4 is written as 5. The
// controller number is written unchanged.
void TExampleGroup::Choose(int controller, int channel) {
    edController->setText(QString::number(controller));
    edChannel->setText(QString::number(channel + 1));
}

void TExampleGroup::ChannelUpdated(int controller, int channel) {
    const service::TExampleChannel chosen = Chosen();
    // Error is tested first, because the numbers are worth comparing only when both fields were
    // understood.
    if (!chosen.Error.empty() || chosen.Controller != controller || chosen.Channel != channel) return;
    // The mode text needs diagnostics, the stability figures need only the stand, so just the
    // former is skipped when there are none.
    if (diagnostics_) lblMode->setText(Q(service::ExampleModeText(*diagnostics_, chosen)));
    ShowStability();
}

// Error is not looked at here: a choice for which GetChannel gives null makes Show empty the
// figures, so those of the previous channel don't linger.
void TExampleGroup::ShowStability() {
    const service::TExampleChannel chosen = Chosen();
    gbStability->Show(shared_.Stand.GetChannel(chosen.Controller, chosen.Channel), shared_.Unit());
}

}  // namespace servicewin
