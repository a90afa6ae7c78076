/*
 * The language module is taken through its life: it chooses the language from two registry hives
 * and a switch, loads its table, installs fonts and removes them again. The registry cases write
 * real files and read them through IniRegistry, while a throwing registry and a recording font
 * installer stand in where failures or call order matter. The last test checks that file errors
 * follow the language of the module in LangModule. FontInstaller and LangModule are global
 * pointers to objects local to a test, so they are set before use and cleared at the end.
 */
#include "display/FontInstaller.h"
#include "display/LangModule.h"
#include "model/IniRegistry.h"
#include "platform/AtomicFile.h"
#include "platform/Errors.h"
#include "platform/Folders.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

namespace zl {
namespace {

// Builds the text of one hive's file. An empty string still writes a "Language=" line, which the
// decision treats differently from having no value.
std::string RegistryFile(const std::optional<std::string>& language)
{
    if (!language)
        return "[Software\\Other]\nLanguage=RU\n"; // the value exists, but under another program's key
    // Leaves out the first character of the key to form the section name. The key can't be empty,
    // as substr(1) would throw.
    return "[" + TLangModule::RegistryKey().substr(1) + "]\nLanguage=" + *language + "\n";
}

TEST(LangModuleTest, LanguageDecision)
{
    struct Case {
        const char* name;
        std::optional<std::string> machine; // nullopt: no value for us in that hive
        std::optional<std::string> user;
        bool englishSwitch;
        bool english;
    };
    // A machine value decides alone, even when it is empty, and the user's value counts when the
    // machine has none. Russian needs exactly "RU": "ru" and "RUS" both mean English. The switch
    // beats both hives.
    const Case cases[] = {
        {"nothing anywhere", std::nullopt, std::nullopt, false, true},
        {"machine RU", "RU", std::nullopt, false, false},
        {"user RU", std::nullopt, "RU", false, false},
        {"user ru in lower case", std::nullopt, "ru", false, true},
        {"machine value other than RU hides the user's RU", "EN", "RU", false, true},
        {"machine value empty hides the user's RU", "", "RU", false, true},
        {"machine RU wins over user EN", "RU", "EN", false, false},
        {"RU with a suffix", "RUS", std::nullopt, false, true},
        {"English switch overrides", "RU", "RU", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::FreshHome home;
        MakeFolders(home.Root() + "config/zl2650");
        test::WriteText(MachineRegistryPath(), RegistryFile(c.machine));
        test::WriteText(UserRegistryPath(), RegistryFile(c.user));
        // Created after both files are written, so it finds this case's values whenever it reads
        // them.
        IniRegistry registry;
        TLangModule lang;
        lang.DataModuleCreate(registry, c.englishSwitch);
        EXPECT_EQ(lang.UseEnglish, c.english);
        // The table is loaded for the Russian interface only.
        EXPECT_EQ(lang.SourceTexts().empty(), c.english);
        // With an empty table Translate hands back the English text it was given.
        EXPECT_EQ(lang.Translate("Ready"), c.english ? "Ready" : "Готов");
    }
}

// Fails on each read, as a damaged registry would, and ignores writes.
class FailingRegistry final : public IRegistry {
public:
    std::optional<std::string> ReadString(RegistryHive, std::string_view, std::string_view) override
    {
        throw FileError("registry", "unreadable");
    }
    void WriteString(RegistryHive, std::string_view, std::string_view, std::string_view) override {}
};

// DecideEnglish has to catch the FileError itself: an exception that came out of it would fail the
// test. It is static, so no module, table or font is involved.
TEST(LangModuleTest, FailingRegistryMeansEnglish)
{
    FailingRegistry registry;
    EXPECT_TRUE(TLangModule::DecideEnglish(registry, false));
}

// Keeps installs and removals in one list, so their order can be compared as well as their number.
class RecordingFontInstaller final : public IFontInstaller {
public:
    std::vector<std::string> calls;
    void InstallFont(std::string_view resource, std::string_view face) override
    {
        calls.push_back("install " + std::string(resource) + " as " + std::string(face));
    }
    void RemoveFont(std::string_view resource, std::string_view face) override
    {
        calls.push_back("remove " + std::string(resource) + " as " + std::string(face));
    }
};

TEST(LangModuleTest, FontsLiveFromCreateToDestroyInEitherLanguage)
{
    for (bool russian : {false, true}) {
        SCOPED_TRACE(russian ? "Russian" : "English");
        test::FreshHome home;
        test::WriteText(MachineRegistryPath(), RegistryFile(russian ? "RU" : "EN"));
        RecordingFontInstaller fonts;
        // Set before DataModuleCreate, which makes the install calls. It points to this pass's
        // recorder, so it is cleared before that recorder goes.
        FontInstaller = &fonts;
        {
            IniRegistry registry;
            TLangModule lang;
            lang.DataModuleCreate(registry, false);
            EXPECT_EQ(fonts.calls,
                      (std::vector<std::string>{"install KavelTahoma as Kavel Tahoma", "install Tahoma as Tahoma",
                                                "install KavelLucida as Kavel Lucida"}));
            // The module's destructor still runs at the closing brace, so the list after it would
            // grow past six calls if the fonts were removed twice. Removal follows the order of
            // installation, not its reverse.
            lang.DataModuleDestroy();
        } // destroying the module does not remove them a second time
        EXPECT_EQ(fonts.calls,
                  (std::vector<std::string>{"install KavelTahoma as Kavel Tahoma", "install Tahoma as Tahoma",
                                            "install KavelLucida as Kavel Lucida", "remove KavelTahoma as Kavel Tahoma",
                                            "remove Tahoma as Tahoma", "remove KavelLucida as Kavel Lucida"}));
        FontInstaller = nullptr;
    }
}

// DataModuleDestroy is not called here, so the removals can come only from the destructor. The
// fonts are installed even though the registry can't be read.
TEST(LangModuleTest, DestroyingTheModuleRemovesItsFonts)
{
    RecordingFontInstaller fonts;
    FontInstaller = &fonts;
    {
        FailingRegistry registry;
        TLangModule lang;
        lang.DataModuleCreate(registry, false);
    }
    // Cleared after the inner block, because the destructor at its end still needs the installer.
    FontInstaller = nullptr;
    // Guards the index below: entries 0 to 2 are the installs, so entry 3 is the first removal.
    ASSERT_EQ(fonts.calls.size(), 6u);
    EXPECT_EQ(fonts.calls[3], "remove KavelTahoma as Kavel Tahoma");
}

// The file layer's failures reach the boxes whole: the reason in the
// interface's language (the system's cause in brackets as the system gives
// it), then the path. The English text stays as it was, and is the one the
// bus answers with in either language.
TEST(LangModuleTest, TheFileLayersFailuresSpeakTheInterfaceLanguage)
{
    TLangModule russian;
    russian.UseEnglish = false;
    struct Case {
        const char* english;
        const char* russian;
    };
    const Case cases[] = {
        {"Cannot write file (Permission denied)", "Не удаётся записать файл (Permission denied)"},
        {"Cannot create file (No such file or directory)", "Не удаётся создать файл (No such file or directory)"},
        {"Cannot flush file (Input/output error)", "Не удаётся сбросить файл на диск (Input/output error)"},
        {"Cannot close file (Input/output error)", "Не удаётся закрыть файл (Input/output error)"},
        {"Cannot replace file (Is a directory)", "Не удаётся заменить файл (Is a directory)"},
        {"Cannot open file (Permission denied)", "Не удаётся открыть файл (Permission denied)"},
        {"Cannot read file (Is a directory)", "Не удаётся прочитать файл (Is a directory)"},
        {"Cannot delete file (Read-only file system)", "Не удаётся удалить файл (Read-only file system)"},
        {"Cannot create folder (Not a directory)", "Не удаётся создать папку (Not a directory)"},
        {"Cannot create a file in the folder (Permission denied)",
         "Не удаётся создать файл в папке (Permission denied)"},
        {"Not a file", "Это не файл"},
        // Texts of other layers are theirs to word: a look-alike and a
        // reason that is Russian already pass unchanged.
        {"Cannot write filesystem", "Cannot write filesystem"},
        {"Файл калибровки повреждён или недопустим", "Файл калибровки повреждён или недопустим"},
    };
    const std::string path = "/data/State/a.cfg";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.english);
        LangModule = &russian;
        const FileError failure(path, c.english);
        EXPECT_EQ(std::string(failure.what()), std::string(c.russian) + ": " + path);
        EXPECT_EQ(std::string(failure.English()), std::string(c.english) + ": " + path);
        // With no module the text is English. The next line makes a new error after the switch, so
        // the check holds whether the text is worded on creation or in what().
        LangModule = nullptr;
        EXPECT_EQ(std::string(FileError(path, c.english).what()), std::string(c.english) + ": " + path);
    }

    // As the file layer throws them.
    test::TempDir dir;
    const std::string missing = dir.File("missing.cfg");
    const std::string large = dir.File("large.cfg");
    // One byte over the limit: 1048577 bytes against a bound of 1048576.
    WriteFileAtomic(large, std::string((size_t{1} << 20) + 1, 'x'));
    // The cause is taken from the system, not written out, since its wording depends on the
    // platform. The copy is made at once because strerror may reuse its buffer.
    const std::string noEntry = std::strerror(ENOENT);
    const struct {
        TLangModule* language;
        std::string open, tooLarge;
    } languages[] = {
        {nullptr, "Cannot open file (" + noEntry + "): " + missing,
         "File too large to load (larger than 1 MB): " + large},
        {&russian, "Не удаётся открыть файл (" + noEntry + "): " + missing,
         "Файл слишком велик для загрузки (больше 1 МБ): " + large},
    };
    for (const auto& l : languages) {
        SCOPED_TRACE(l.open);
        LangModule = l.language;
        try {
            ReadFileBytes(missing);
            // Reached only when nothing was thrown; otherwise a call that succeeds would pass
            // unnoticed.
            ADD_FAILURE() << "read a missing file";
        } catch (const FileError& e) {
            EXPECT_EQ(std::string(e.what()), l.open);
        }
        try {
            ReadBoundedFile(large, size_t{1} << 20);
            ADD_FAILURE() << "read a file past its bound";
        } catch (const FileTooLargeError& e) {
            EXPECT_EQ(std::string(e.what()), l.tooLarge);
            EXPECT_EQ(std::string(e.English()), "File too large to load (larger than 1 MB): " + large);
        }
    }
    // The module is local to this test, so the global must not keep pointing to it.
    LangModule = nullptr;
}

} // namespace
} // namespace zl
