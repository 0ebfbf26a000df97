// Algorithm files that are not algorithms: the load fails with the file's
// path in the message and leaves nothing that could run.
#include "algo/Algoritm.h"
#include "app/Settings.h"
#include "platform/Encoding.h"
#include "testutil/TempDir.h"

#include <gtest/gtest.h>

using namespace algo;

namespace {

// Each case loads a good algorithm first, so a failed LoadFromFile must also wipe what was there
// before.
TEST(AlgorithmBadInput, FailsCleanlyWithThePath) {
    testutil::TempDir dir;
    app::TVoktSettings settings;
    const std::string good = "modLoad;60;5;WaintTime\r\n";
    struct Case {
        const char* name;
        std::string bytes;
        const char* why;  // part of the message
    };
    // The one-line good prefix puts the faulty line at number 2. The binary case gives its length
    // of 26, as a plain literal would end at its first zero byte. The huge case adds only '#'
    // filler, a comment, so being 24 bytes over the limit is what must make it fail.
    const Case cases[] = {
        {"empty", "", "нет ни одного шага"},
        {"comments", "# только комментарий\r\n", "нет ни одного шага"},
        {"bad line after good", good + "modLoad;60;5;NoSuchCondition\r\n", "строка 2"},
        {"utf8 bom", "\xEF\xBB\xBF" + good, "строка 1"},
        {"binary", std::string("\x00\x01\xFF\xFEmod\x00Load;1;1;WaintTime", 26), "строка 1"},
        {"long line", good + "modLoad;60;5;" + std::string(100000, 'W') + "\r\n", "строка 2"},
        {"long list", good + "modLoad;60;5;WaintTime" + std::string(100000, ',') + "\r\n", "строка 2"},
        {"huge", good + std::string(MaxAlgorithmFileSize, '#'), "файл слишком большой"},
        {"missing", "", "файл не найден"},
    };
    for (const Case& c : cases) {
        const std::string path = std::string(c.name) == "missing" ? dir.File("nothing.txt") : dir.Write(c.name, c.bytes);
        TChannalAlgoritm a;
        ASSERT_TRUE(a.LoadFromText(good, settings));  // something loaded before
        std::string error;
        EXPECT_FALSE(a.LoadFromFile(path, settings, &error)) << c.name;
        // rfind with position 0 can match only at the start, so this tests that the message begins
        // with the path.
        EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << c.name << ": " << error;
        EXPECT_NE(error.find(c.why), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(a.StepCount(), 0) << c.name;
        EXPECT_FALSE(a.Start()) << c.name;  // nothing half-loaded runs
        EXPECT_FALSE(a.IsRunning());
    }
}

// The line is about 95000 characters long: 50000 blanks and 45009 of condition list. It must load,
// and the 5000 repeats of FlowStab set one and the same bit, which leaves two bits in the mask.
TEST(AlgorithmBadInput, ALongValidLineStillLoads) {
    testutil::TempDir dir;
    app::TVoktSettings settings;
    // Long blank runs between the fields and many repeats of one condition.
    std::string list = "WaintTime";
    for (int i = 0; i < 5000; ++i)
        list += ",FlowStab";
    const std::string path = dir.Write("long.txt", "modLoad;" + std::string(50000, ' ') + "60;5;" + list + "\r\n");
    TChannalAlgoritm a;
    std::string error;
    ASSERT_TRUE(a.LoadFromFile(path, settings, &error)) << error;
    EXPECT_EQ(a.GetStep(0)->Groups[0], (1u << cndWaintTime) | (1u << cndFlowStab));
}

}  // namespace
