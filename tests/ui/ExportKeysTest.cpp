// The Touchstone and CSV keys and exports of the main window, on the
// started logic with its channels and scripted file dialogs.
#include "platform/Errors.h"
#include "platform/FakeUiServices.h"
#include "platform/Folders.h"
#include "tests/ui/MainFrmFixture.h"

#include <algorithm>
#include <sstream>
#include <string>

namespace zl {
namespace {

// Runs the export commands either through the key handlers, looked up by name, or by calling the
// main form directly, then checks the result in the form's fields, the view's log, the recorded
// dialog requests and the files on disk. Click hands a handler a sender carrying a tag, while Run
// hands it a null sender. Dialog answers are queued in the fake services before a handler runs,
// and the request it made is read back afterwards.
class ExportKeysTest : public test::MainFrmFixture {
protected:
    ExportKeysTest()
    {
        // Set before Start, so the started logic has the scripted dialogs from the beginning.
        frm.Ui = &ui;
        Start();
    }
    // The form belongs to the base class and outlives `ui`, so it is shut down here, while the
    // services it points to still exist.
    ~ExportKeysTest() override { frm.Shutdown(); }

    void Click(const std::string& handler, int tag)
    {
        const TKeySender sender{"", tag};
        frm.KeyHandlers().Click(handler)(&sender);
    }
    void Run(const std::string& handler) { frm.KeyHandlers().Click(handler)(nullptr); }
    bool Logged(const std::string& entry) const
    {
        return std::find(view.log.begin(), view.log.end(), entry) != view.log.end();
    }
    // The option line of a Touchstone file.
    static std::string OptionLine(const std::string& path)
    {
        const std::string text = test::ReadText(path);
        // Needs a line before the option line, since the match begins at that line's newline. In
        // "!a\n# MHz\n1" the match is at 2 and the next newline at 8, so 5 characters from 3 give
        // "# MHz".
        const size_t at = text.find("\n#");
        return at == std::string::npos ? std::string() : text.substr(at + 1, text.find('\n', at + 1) - at - 1);
    }

    FakeUiServices ui;
};

TEST_F(ExportKeysTest, TypeAndFormatKeysStoreTheOptionCheckItsKeyAndReturn)
{
    Click("btTouchTypeSxPClick", 1);
    EXPECT_EQ(frm.TouchType, 1);
    EXPECT_EQ(view.checkedPositions["bbTouchType"], 1);
    EXPECT_TRUE(Logged("show bbSaveAsS2P"));
    // Both keys are expected to log the same entry; without the clear, the first key's entry would
    // satisfy the second check.
    view.log.clear();
    Click("btTouchFormatClick", 2);
    EXPECT_EQ(frm.TouchFormat, 2);
    EXPECT_EQ(view.checkedPositions["bbS2PFormat"], 2);
    EXPECT_TRUE(Logged("show bbSaveAsS2P"));
    // A menu item without a key sets nothing.
    Run("btTouchFormatClick");
    EXPECT_EQ(frm.TouchFormat, 2);
}

TEST_F(ExportKeysTest, SaveTouchstoneNamesTheFileByTypeAndFolder)
{
    const std::string folder = DataSubfolder("Touchstone", false);
    test::TempDir elsewhere;
    // A bare name gets the folder and the type's extension, a name with an extension keeps it even
    // for type 1, and a name with a path stays out of the data folder.
    const struct {
        int type;
        std::string name;
        std::string path;
    } cases[] = {
        {1, "dut", folder + "dut.s2p"},
        {0, "dut", folder + "dut.s1p"},
        {1, "dut.ts", folder + "dut.ts"},
        {0, elsewhere.File("one"), elsewhere.File("one.s1p")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frm.SetTouchstoneType(c.type);
        EXPECT_EQ(frm.SaveTouchstone(c.name), c.path);
        EXPECT_TRUE(FileExists(c.path));
    }
    // Real and imaginary parts: S11 alone in a one-port file, four
    // parameters in a two-port file.
    const auto numbersPerLine = [](const std::string& path) {
        const std::string text = test::ReadText(path);
        // Steps from the "#" to the end of its line, then one further, so the first line after the
        // options is counted.
        const size_t at = text.find('\n', text.find("\n#") + 1) + 1;
        std::istringstream line(text.substr(at, text.find('\n', at) - at));
        int count = 0;
        for (std::string word; line >> word;)
            ++count;
        return count;
    };
    EXPECT_NE(OptionLine(folder + "dut.s1p").find(" RI "), std::string::npos);
    // One frequency and one complex pair make 3 numbers; four pairs make 1 + 4 * 2 = 9.
    EXPECT_EQ(numbersPerLine(folder + "dut.s1p"), 3);
    EXPECT_EQ(numbersPerLine(folder + "dut.s2p"), 9);
}

TEST_F(ExportKeysTest, AnExistingTouchstoneFolderInAnyLetterCaseIsTheOneUsed)
{
    const std::string mixed = DataFolder() + "TouchStone/";
    ASSERT_TRUE(MakeFolders(mixed));
    frm.SetTouchstoneType(1);
    EXPECT_EQ(frm.SaveTouchstone("kit"), mixed + "kit.s2p");
    EXPECT_TRUE(FileExists(mixed + "kit.s2p"));
}

TEST_F(ExportKeysTest, AFailedExportIsReportedAndKeepsTheOldFile)
{
    const std::string path = DataSubfolder("Touchstone", true) + "kept.s1p";
    test::WriteText(path, "old");
    test::TempDir dir;
    // The path's parent folder does not exist, so the write fails; the next check shows that the
    // export did not create that folder.
    EXPECT_THROW(frm.SaveTouchstone(dir.File("missing/x.s1p")), FileError);
    EXPECT_FALSE(PathExists(dir.File("missing")));
    EXPECT_EQ(test::ReadText(path), "old");
}

TEST_F(ExportKeysTest, SaveDialogsOfferTheirFiltersExtensionsAndFolders)
{
    test::TempDir dir;
    const struct {
        const char* handler;
        int type;
        std::string filter;
        std::string pattern;
        std::string extension;
        std::string folder;
        std::string answer;
    } cases[] = {
        {"btSaveS2PFileClick", 0, "1-Port Touchstone files (*.s1p)", "*.s1p", ".s1p", "Touchstone", dir.File("a.s1p")},
        {"btSaveS2PFileClick", 1, "2-Port Touchstone files (*.s2p)", "*.s2p", ".s2p", "Touchstone", dir.File("b.s2p")},
        {"btSaveTraceClick", 0, "CSV files (*.csv)", "*.csv", ".csv", "CSV", dir.File("trace.csv")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        frm.SetTouchstoneType(c.type);
        // Emptied for each case, so the single request expected below is this case's own.
        ui.fileRequests.clear();
        ui.fileAnswers = {c.answer};
        Run(c.handler);
        // Stops the test here if no dialog was opened, before the first request is indexed.
        ASSERT_EQ(ui.fileRequests.size(), 1u);
        const FileDialogRequest& request = ui.fileRequests[0];
        ASSERT_EQ(request.filters.size(), 2u);
        EXPECT_EQ(request.filters[0].description, c.filter);
        EXPECT_EQ(request.filters[0].pattern, c.pattern);
        EXPECT_EQ(request.filters[1].description, "All files (*.*)");
        EXPECT_EQ(request.defaultExtension, c.extension);
        EXPECT_EQ(request.fileName, "");
        EXPECT_EQ(request.folder, DataSubfolder(c.folder, false));
        EXPECT_TRUE(PathExists(request.folder));
        EXPECT_TRUE(FileExists(c.answer));
    }
    // Cancelled: nothing written.
    ui.fileAnswers = {std::nullopt};
    Run("btSaveTraceClick");
    EXPECT_FALSE(FileExists(dir.File("trace.csv.csv")));
    // Written by the table's last case; the loop checked only that it exists, so its content is
    // checked here.
    const std::string csv = test::ReadText(dir.File("trace.csv"));
    EXPECT_FALSE(csv.empty());
}

} // namespace
} // namespace zl
