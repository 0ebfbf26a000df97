// ovitctl report on a copy of the demo station: a real encrypted journal
// seeded through the journal library, the station's templates, the PDF read
// back with pdftotext.
#include "RunOvitctl.h"

#include "app/Settings.h"
#include "journal/JournalPrompts.h"
#include "journal/Passwords.h"
#include "journal/VU45Proxy.h"
#include "journal/VoktDataBase.h"
#include "platform/Ini.h"
#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>

using tooltest::Contains;
using tooltest::RunOvitctl;

namespace {

namespace fs = std::filesystem;

// The text of a PDF as pdftotext reads it; empty when it cannot.
std::string PdfText(const std::string& pdf) {
    // The -layout option keeps values of one printed line together, and the dash sends the text to
    // standard output, where the pipe reads it.
    const std::string cmd = "pdftotext -layout '" + pdf + "' - 2>/dev/null";
    std::string text;
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe)
        return text;
    std::array<char, 4096> buffer{};
    for (size_t n; (n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
        text.append(buffer.data(), n);
    pclose(pipe);
    return text;
}

// The local date in the form the command line expects. The seeded login happens now, so a period
// from today to today covers it. Ten characters and the terminator fit the buffer.
std::string Today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%d.%m.%Y", &local);
    return text;
}

class OvitctlReport : public ::testing::Test {
protected:
    void SetUp() override {
        home_ = tooltest::CopyDemoStation(dir_.File("station"));
        // OVIT_SOURCE_DIR must be set, since the templates and images come from the source tree.
        // Copying without the recursive option takes only the files lying directly in each folder.
        const fs::path source = fs::path(std::getenv("OVIT_SOURCE_DIR")) / "station";
        fs::copy(source / "Report", fs::path(home_) / "Report");
        fs::copy(source / "Images", fs::path(home_) / "Images");
        // Seeding comes last, when home_ points at the finished station copy.
        Seed();
    }

    // One certificate of a short test with two comments, and one closed login.
    void Seed() {
        platform::SetProgramFolder(home_);
        app::TVoktSettings settings;
        settings.Load(home_ + "/config.ini");
        journal::TScriptedPrompts prompts{true};
        journal::TVoktDataBase base(settings.JournalDB, settings, prompts);
        base.PressureUnit = settings.PressureUnit;
        // The lowest cost keeps password hashing quick. It has to be set before AddUser and
        // AuthenticateUser, which work with the password.
        base.PasswordCost = journal::MinimumCost();
        base.OpenJournal();
        ASSERT_TRUE(base.IsOpen());

        journal::TVU45Proxy record;
        record.SetUnit(settings.PressureUnit);
        // Some values are printed in another form than they are stored: TimeZO 125000 is in
        // milliseconds and appears as "2 мин 05 сек", and the two ExitShtok values are printed
        // together as 60/70.
        const std::pair<const char*, const char*> fields[] = {
            {"TrainNumber", "2417"},        {"LocoSeries", "2ТЭ116 №1234"},  {"Way", "3"},
            {"Bulk", "5200"},               {"AllOs", "280"},                {"ForMultip", "182"},
            {"EndVagon", "58213470"},       {"OperatorName", "Иванова А.П."}, {"BeginInspector", "Сидоров"},
            {"EndInspector", "Петров"},     {"DatePresentTrain", "16.12.2026"}, {"TimePresentTrain", "07:55"},
            {"DateBeginWork", "16.12.2026"}, {"TimeBeginWork", "08:10"},     {"DateEndWork", "16.12.2026"},
            {"TimeEndWork", "08:25"},       {"TimeZO", "125000"},            {"ExitShtok", "60"},
            {"ExitShtok2", "70"},
        };
        for (const auto& [name, value] : fields)
            ASSERT_TRUE(record.SetFieldText(name, value)) << name;
        // Fifteen minutes at five-second steps, both ends included, make 181 samples. The pressure
        // falls evenly from 5.0 to 4.5, and the time is passed in minutes.
        for (int second = 0; second <= 15 * 60; second += 5)
            record.AddSample({second < 300 ? 2 : 5, second / 60.0, 5.0 - second / 1800.0, 7.6, 400, ""});
        record.AddTableRow("5,0", "48", "135,0");
        for (const char* text : {"Утечка у вагона 5512", "Тормоз вагона 5530 отпущен вручную"}) {
            auto comment = std::make_unique<journal::TComment>();
            comment->Text = text;
            // The list takes ownership of the comment, so the pointer is empty after this line.
            record.Comments.Add(std::move(comment));
        }
        ASSERT_TRUE(base.SaveRecord(record, false));
        // The number is taken after saving, when the record has its place in the journal. Id()
        // puts it into the report commands.
        recordId_ = record.ID;

        journal::TUser user;
        user.Surname = "Кузнецова";
        user.Name = "Мария";
        user.MiddleName = "Олеговна";
        user.Login = "kuz";
        user.Password = "1";
        ASSERT_TRUE(base.AddUser(user));
        journal::TSign sign;
        sign.Kind = journal::skLogin;
        sign.Login = "kuz";
        sign.Password = "1";
        // Signing in is what creates the login entry, and CloseLogin completes it. The logins
        // report is checked against this entry.
        auto signedIn = base.AuthenticateUser(sign);
        ASSERT_NE(signedIn, nullptr);
        base.CloseLogin(*signedIn);
        // The login has already been closed explicitly, so the callback is cleared to keep it from
        // running when signedIn is destroyed.
        signedIn->OnDestroy = nullptr;
    }

    tooltest::RunResult Report(const std::string& args) {
        return RunOvitctl(dir_.Path(), "--home " + home_ + " report " + args);
    }
    std::string Id() const { return std::to_string(recordId_); }
    std::string Pdf() const { return dir_.File("out.pdf"); }

    testutil::TempDir dir_;
    std::string home_;
    // It stays -1 until Seed has saved the certificate.
    int64_t recordId_ = -1;
};

TEST_F(OvitctlReport, WritesEachKindAsPdfWhoseTextHoldsTheValues) {
    // Each case lists values that must occur somewhere in the PDF text, not their place or order.
    // For the logins report the name is expected as surname and initials, though it is stored in
    // full.
    const struct {
        std::string args;
        std::vector<std::string> texts;
    } cases[] = {
        {"full " + Id(),
         {"2417", "2ТЭ116 №1234", "5200", "280", "182", "58213470", "Иванова А.П.", "Сидоров", "07:55",
          "16.12.2026", "2 мин 05 сек", "ТЦПВТР - 60/70 мм", "Петров", "48", "135,0", "Утечка у вагона 5512",
          "СПРАВКА"}},
        {"front " + Id(), {"2417", "2ТЭ116 №1234", "5200", "58213470", "Сидоров"}},
        {"back " + Id(), {"Оборотная сторона справки формы ВУ-45", "Машинист"}},
        {"logins " + Today() + " " + Today(), {"Кузнецова М.О.", Today()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        // Without this, the PDF of the case before could pass for the result of this one.
        fs::remove(Pdf());
        const auto run = Report(c.args + " --pdf " + Pdf());
        ASSERT_EQ(run.code, 0) << run.err;
        ASSERT_TRUE(fs::exists(Pdf()));
        const std::string text = PdfText(Pdf());
        EXPECT_FALSE(text.empty());
        for (const std::string& value : c.texts)
            EXPECT_TRUE(Contains(text, value)) << value << " not in:\n" << text;
    }
}

TEST_F(OvitctlReport, FailuresSayWhyAndLeaveNoFile) {
    const std::string journal = home_ + "/Journal.db3";
    const std::string garbage(4096, 'x');
    const std::string pristine = dir_.File("pristine");
    // The snapshot is taken after SetUp has seeded the journal, and recursively, because templates
    // and the mirror lie in subfolders.
    fs::copy(home_, pristine, fs::copy_options::recursive);
    // Each spoil function runs inside the loop, on a restored station. The arguments are built
    // here once, which is possible because restoring the station keeps the record number.
    const struct {
        const char* label;
        std::function<void()> spoil;
        std::string args;
        const char* message;
    } cases[] = {
        {"missing record", [] {}, "full 999999", "Запись 999999 не найдена."},
        {"missing record, front", [] {}, "front 999999", "Запись 999999 не найдена."},
        // The demo station prints comments beside the certificate.
        {"missing template", [&] { fs::remove(home_ + "/Report/fully_comments.xml"); }, "full " + Id(),
         "Не найден файл отчета!"},
        {"missing continuation template",
         [&] {
             // The setting is changed first so that the certificate calls for the continuation
             // template, which is then removed. The main template stays in place.
             platform::TIniFile(home_ + "/config.ini").WriteInteger("Print", "TimeDelimeter", 5);
             fs::remove(home_ + "/Report/graph.xml");
         },
         "full " + Id(), "Не найден файл отчета!"},
        {"missing login template", [&] { fs::remove(home_ + "/Report/monitoring.xml"); },
         "logins " + Today() + " " + Today(), "Не найден файл отчета!"},
        {"unreadable journal and mirror",
         [&] {
             // The mirror has to be spoiled as well: the expected message is about a restore that
             // failed, not just about a journal that cannot be read.
             dir_.Write("station/Journal.db3", garbage);
             dir_.Write("station/Backup/journal.back", garbage);
         },
         "full " + Id(), "Не удалось восстановить файл базы данных."},
        {"no journal", [&] { fs::remove(journal); }, "full " + Id(), "Журнал не найден"},
        {"pages cannot be written: the PDF goes too", [] {},
         "full " + Id() + " --png " + dir_.File("no-such-folder/page"), "Не удается записать файл"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The order matters: restore the station, remove the old PDF, then spoil. What one case
        // removes or overwrites does not reach the next.
        fs::remove_all(home_);
        fs::copy(pristine, home_, fs::copy_options::recursive);
        fs::remove(Pdf());
        c.spoil();
        // This is recorded after the spoiling, since one case removes the journal and another
        // replaces its contents. The run is compared with what it actually found.
        const bool hadJournal = fs::exists(journal);
        const std::string before = hadJournal ? testutil::ReadAll(journal) : std::string();

        const auto run = Report(c.args + " --pdf " + Pdf());
        EXPECT_NE(run.code, 0);
        EXPECT_TRUE(Contains(run.err, c.message)) << run.err;
        // In the --png case only the page images cannot be written, yet the PDF must not remain
        // either.
        EXPECT_FALSE(fs::exists(Pdf()));
        // A report reads the journal; it never makes, mends or replaces one.
        EXPECT_EQ(fs::exists(journal), hadJournal);
        if (hadJournal) {
            // The comparison is wrapped in EXPECT_TRUE so that a mismatch does not print two
            // binary files.
            EXPECT_TRUE(testutil::ReadAll(journal) == before);
        }
    }
}

}  // namespace
