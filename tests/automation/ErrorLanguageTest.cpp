// Clients read the bus's error texts as English whatever language the
// window speaks; the window tells the same failures in its own language.
#include "calibration/SweepHold.h"
#include "display/LangModule.h"
#include "model/FastIni.h"
#include "platform/ExceptionGuard.h"
#include "platform/Folders.h"
#include "tests/automation/AppAutomationFixture.h"
#include "ui/keys/KeyHandlers.h"

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace zl::test {
namespace {

const std::string kStore = "SCPI/MMEMory/STORe";
const std::string kLoad = "SCPI/MMEMory/LOAD";
const std::string kPort = "SCPI/CALCulate1/FSIMulator/SENDed/DEEMbed/PORT1/USER";

// The whole program in the Russian interface.
class ErrorLanguageTest : public AppAutomationTest {
protected:
    ErrorLanguageTest() { LangModule->UseEnglish = false; }

    // What the window tells while the key runs, given `file` by its dialog:
    // its own error boxes and what escapes the handler to the error box.
    std::vector<std::string> Told(const char* key, const std::string& file)
    {
        std::vector<std::string> told;
        ui.shown.clear();
        ui.fileAnswers.push_back(file);
        SetExceptionReporter([&told](const std::string& text) { told.push_back(text); });
        const TKeySender sender{"", 0};
        RunGuarded([&] { MainFrm->KeyHandlers().Click(key)(&sender); });
        SetExceptionReporter({});
        for (const FakeUiServices::Shown& shown : ui.shown)
            if (shown.kind == "error")
                told.push_back(shown.text);
        return told;
    }
};

// A store, a recall or a network the file layer or a reader refuses: the
// bus answers the English text, and the key that does the same tells it in
// Russian.
TEST_F(ErrorLanguageTest, FileFailuresAnswerTheBusInEnglishAndTheKeysTellThemInRussian)
{
    const std::string notFolder = std::strerror(ENOTDIR);
    const std::string blocked = Data() + "afile/x.cfg";
    WriteText(Data() + "afile", "a file where a folder would be");
    ExpectOk(Call(kStore, "LIMit", {std::string("table")}));
    const std::string limit = Data() + "Limit/table.lim";
    const std::string huge = Data() + "State/huge.cfg";
    ExpectOk(Call(kStore, "STATe", {std::string("huge")}));
    ASSERT_EQ(::truncate(huge.c_str(), static_cast<off_t>(TFastIni::kMaxFileBytes) + 1), 0);
    const std::string wide = DataSubfolder("FixtureSim", true) + "wide.s2p";
    WriteText(wide, "# MHz S RI R 50\n100 0 0 1 0 1 0 0 0" + std::string(700, ' ') + "\n");
    const std::string nan = DataSubfolder("FixtureSim", true) + "nan.s2p";
    WriteText(nan, "# MHz S RI R 50\n100 0 0 1 0 1 0 0 0\n200 nan 0 1 0 1 0 0 0\n");

    struct Case {
        const char* what;
        std::function<TAutoReply()> bus;
        int number;
        std::string english;
        const char* key;
        std::string file;
        std::string russian;
    };
    const Case cases[] = {
        {"a store below a file", [&] { return Call(kStore, "STATe", {std::string("afile/x")}); }, 0,
         "Cannot create file (" + notFolder + "): " + blocked, "btSaveSetupClick", blocked,
         "Не удаётся создать файл (" + notFolder + "): " + blocked},
        {"a limit table recalled as a state", [&] { return Call(kLoad, "STATe", {std::string("Limit/table.lim")}); },
         0, limit + " is not a state file", "btRecallSetupClick", limit, limit + " не является файлом состояния"},
        {"a state past the bound", [&] { return Call(kLoad, "STATe", {std::string("huge")}); }, kErrTooMuchData,
         "File too large to load (larger than 1024 MB): " + huge, "btRecallSetupClick", huge,
         "Файл слишком велик для загрузки (больше 1024 МБ): " + huge},
        {"a network with a long line", [&] { return Set(kPort, "FILename", std::string("wide")); }, 0,
         "Line 2 is longer than 639 characters: " + wide, "btDeembPortFileClick", wide,
         "Невозможно прочитать файл Touchstone " + wide + ": Строка 2 длиннее 639 символов"},
        {"a network with a value that is no number", [&] { return Set(kPort, "FILename", std::string("nan")); }, 0,
         "Line 3 holds a value that is not a finite number: " + nan, "btDeembPortFileClick", nan,
         "Невозможно прочитать файл Touchstone " + nan + ": Строка 3 содержит значение, не являющееся конечным числом"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TAutoReply r = c.bus();
        ExpectScpi(r, c.number);
        EXPECT_EQ(r.errorText, c.english);
        EXPECT_EQ(Told(c.key, c.file), std::vector<std::string>{c.russian});
    }
}

// Files of another kind loaded over the bus, and a member refused while a
// procedure holds the sweep: English texts, as the English interface gives.
TEST_F(ErrorLanguageTest, RefusalsOfLoadsAndOfTheHeldSweepAnswerInEnglish)
{
    ExpectOk(Call(kStore, "STATe", {std::string("setup")}));
    const std::string state = Data() + "State/setup.cfg";
    const struct {
        const char* member;
        std::string english;
    } loads[] = {
        {"SEGMent", state + " is not a segment table"},
        {"LIMit", state + " is not a limit table"},
        {"RLIMit", state + " is not a ripple limit table"},
        {"CKIT", state + " is not a calibration kit"},
    };
    for (const auto& l : loads) {
        SCOPED_TRACE(l.member);
        std::vector<TAutoValue> args{std::string("State/setup.cfg")};
        if (std::string(l.member) == "CKIT")
            args.insert(args.begin(), int64_t{11});
        const TAutoReply r = Call(kLoad, l.member, args);
        ExpectScpi(r, 0);
        EXPECT_EQ(r.errorText, l.english);
    }

    const TSweepHold hold(SweepHolder::PowerCalibration);
    const TAutoReply r = Set("SCPI/SENSe1/FREQuency", "STARt", 5e6);
    ExpectScpi(r, kErrExecution);
    EXPECT_EQ(r.errorText, "Execution error. The sweep is in use by the power calibration");
}

} // namespace
} // namespace zl::test
