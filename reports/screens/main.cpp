// Seeds a station's journal with a 90-minute test with comments and one
// login, and grabs the report preview of its full certificate to PNG, for
// people to look at: report_screens <station folder> <output folder>.
// Prints the record's number; scripts/screens then writes the pages with
// ovitctl. The station folder is a scratch copy: its journal is written.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <cstdio>
#include <memory>

#include "../tests/DemoRecord.h"
#include "app/Settings.h"
#include "journal/JournalPrompts.h"
#include "journal/Passwords.h"
#include "journal/VoktDataBase.h"
#include "platform/Paths.h"
#include "reports/PrintModule.h"
#include "reports/Preview.h"

namespace {

// A user who worked a shift, so the login log has a line.
bool SeedLogin(journal::TVoktDataBase& base)
{
    journal::TUser user;
    user.Surname = "Иванова";
    user.Name = "Анна";
    user.MiddleName = "Петровна";
    user.Login = "ivanova";
    user.Password = "1";
    if (!base.AddUser(user))
        return false;
    journal::TSign sign;
    sign.Kind = journal::skLogin;
    sign.Login = user.Login;
    sign.Password = user.Password;
    std::unique_ptr<journal::TUser> signedIn = base.AuthenticateUser(sign);
    if (!signedIn)
        return false;
    base.CloseLogin(*signedIn);
    signedIn->OnDestroy = nullptr;
    return true;
}

bool SavePreview(std::shared_ptr<const reports::TPreparedDocument> document, const QString& path)
{
    reports::TReportPreview preview(std::move(document));
    preview.resize(900, 1000);
    preview.show();
    QApplication::processEvents();
    return preview.grab().toImage().save(path);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: report_screens <station folder> <output folder>\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const std::string home = argv[1];
    const QString out = QString::fromLocal8Bit(argv[2]);
    platform::SetProgramFolder(home);

    app::TVoktSettings settings;
    settings.Load(home + "/config.ini");
    journal::TScriptedPrompts prompts{true};
    journal::TVoktDataBase base(settings.JournalDB, settings, prompts);
    base.PressureUnit = settings.PressureUnit;
    base.PasswordCost = journal::MinimumCost();
    base.OpenJournal();
    const auto record = reports::test::DemoRecord(90, 4, settings.PressAxis);
    if (!base.IsOpen() || !base.SaveRecord(*record, false) || !SeedLogin(base)) {
        std::fprintf(stderr, "report_screens: cannot seed the journal in %s\n", home.c_str());
        return 1;
    }
    journal::TVU45Proxy stored(record->ID);
    stored.SetUnit(settings.PressureUnit);
    base.LoadDetails(stored);

    reports::TdmPrint print(settings);
    std::shared_ptr<const reports::TPreparedDocument> shown;
    print.SetShow([&shown](std::shared_ptr<const reports::TPreparedDocument> document) { shown = document; });
    print.SetError([](const std::string& message) { std::fprintf(stderr, "%s\n", message.c_str()); });
    const QString preview = QDir(out).filePath(QStringLiteral("report-preview.png"));
    if (!print.PrintRecord(&stored, reports::pkFull) || !shown || !SavePreview(shown, preview)) {
        std::fprintf(stderr, "report_screens: cannot write %s\n", qPrintable(preview));
        return 1;
    }
    std::fprintf(stderr, "%s\n", qPrintable(preview));
    std::printf("%lld\n", static_cast<long long>(stored.ID));
    return 0;
}
