// Every caption of the soft keys and of their pages' title keys, in both
// languages, as the main window shows it with the fonts the program carries:
// a key cuts a caption wider than itself, and these are the ones it cuts.
#include "display/FontInstaller.h"
#include "display/LangModule.h"
#include "display/ViewProperties.h"
#include "display/qt/KavButton.h"
#include "display/qt/KavButtonBar.h"
#include "display/qt/KavSpeedButton.h"
#include "display/qt/QtFontInstaller.h"
#include "model/IniRegistry.h"
#include "platform/ManualLoop.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnv.h"
#include "tests/ui/qt/ShownMainWindow.h"
#include "traces/MainWindowServices.h"
#include "ui/MainFrm.h"
#include "ui/qt/MainWindow.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace zl {
namespace {

// What one walk over the soft-key pages finds. The containers are keyed by caption, so a caption
// used on several keys counts once and the sizes are numbers of different captions, not of keys.
struct Captions {
    std::set<std::string> all;
    std::map<std::string, std::string> cut; // caption -> what the key shows of it
    std::set<std::string> alike;            // "page: shown" where keys of one page read alike
};

// The program's own start-up of the language and its fonts, then the main
// window with the view settings' soft-key font, as it opens.
class CaptionWindow {
public:
    // The order matters: the font installer and the language entry must be in place before
    // DataModuleCreate, and the globals before the window is created and shown. For English no
    // entry is written, so the test relies on English being the language taken without one.
    explicit CaptionWindow(bool english)
    {
        test::EnsureQApplication();
        FontInstaller = &fonts;
        if (!english)
            registry.WriteString(RegistryHive::CurrentUser, TLangModule::RegistryKey(), "Language", "RU");
        lang.DataModuleCreate(registry, false);
        LangModule = &lang;
        ViewProperties = properties.get();
        MainWindowServices = &frm;
        window = test::ShowMainWindow(frm, loop);
    }
    // Takes things down in the reverse order. The window goes first, while the form and the
    // globals it was opened with are still there, and the language module is closed while the font
    // installer is still set.
    ~CaptionWindow()
    {
        window.reset();
        MainWindowServices = nullptr;
        ViewProperties = nullptr;
        LangModule = nullptr;
        lang.DataModuleDestroy();
        FontInstaller = nullptr;
    }

    Captions Measure() const
    {
        Captions c;
        // Keys without a caption are left out of the counts. A caption counts as cut as soon as
        // the shown text differs from it in any way.
        auto look = [&c](const QString& caption, const QString& shown) {
            if (caption.isEmpty())
                return;
            c.all.insert(caption.toStdString());
            // If the same caption is cut on several keys, the text of the last one visited stays.
            // A key that shows it whole does not remove the entry.
            if (shown != caption)
                c.cut[caption.toStdString()] = shown.toStdString();
        };
        for (auto* page : window->SoftKeyBar()->findChildren<TKavButtonBar*>(Qt::FindDirectChildrenOnly)) {
            look(page->TopButton()->GetCaption(), page->TopButton()->ShownCaption());
            // A new map for each page, so equal texts on different pages are no clash.
            std::map<QString, QString> shownBy; // shown text -> its caption
            for (TKavSpeedButton* key : page->Buttons()) {
                look(key->GetCaption(), key->ShownCaption());
                // emplace keeps the first entry when the shown text is already there. Keys
                // captioned "Limit line A" and "Limit line B" that both show "Limit line" are
                // reported, while two keys with the very same caption are not.
                auto [it, added] = shownBy.emplace(key->ShownCaption(), key->GetCaption());
                if (!added && it->second != key->GetCaption())
                    c.alike.insert(page->objectName().toStdString() + ": " + it->first.toStdString());
            }
        }
        return c;
    }

    // Declared first, so the fresh home exists before the registry and the other members are built
    // and outlives them.
    test::FreshHome home;
    IniRegistry registry;
    QtFontInstaller fonts;
    TLangModule lang;
    FOwned<TViewProperties> properties = CreateOwned<TViewProperties>(nullptr);
    ManualClock clock;
    ManualLoop loop{clock};
    TMainFrm frm{loop};
    std::unique_ptr<TMainWindow> window;
};

TEST(SoftKeyCaptionFit, OnlyTheseCaptionsAreCutAndNoTwoKeysOfAPageReadAlike)
{
    // The expected captions per language. One of them is Russian in both lists, as the English
    // interface shows that key in Russian too.
    const struct Language {
        bool english;
        const char* name;
        std::set<std::string> cut; // the captions a key cannot show whole
    } languages[] = {
        {true,
         "English",
         {"Clear Memory  0x0 - 0xFFF", "One Path 2-Port Calibration", "R&S NRP-Z Sensors (USB)",
          "Тест перестрой - ки генераторов"}},
        {false,
         "Russian",
         {"R&S NRP-Z Sensors (USB)",
          "Восстановить калибр. набор",
          "Выравнивание маркеров",
          "Допуск неравномерности",
          "Загрузить таблицу допусков",
          "Загрузить таблицу неравномерности",
          "Инверсия изображения",
          "Конец полосы заграждения",
          "Конец полосы пропускания",
          "Контроль неравномерности",
          "Математика маркеров",
          "Начало полосы заграждения",
          "Начало полосы пропускания",
          "Начало равномерности",
          "Непрерывн. подстройка",
          "Однонаправленная двухпортовая калибровка",
          "Очистить память  0x0 - 0xFFF",
          "Очистить таблицу допусков",
          "Очистить таблицу неравномерности",
          "Печать даты и времени",
          "Полная однопортовая калибровка",
          "Преобразование Z порта",
          "Редакт. допуск неравномерности",
          "Редакт. линию допуска",
          "Системная калибровка",
          "Смещения линии допуска",
          "Сохранить данные графика",
          "Сохранить таблицу допусков",
          "Сохранить таблицу неравномерности",
          "Тест перестрой - ки генераторов",
          "Удалить запомн. график",
          "Устанвить гарм. ряд частот",
          "Электрическая задержка"}},
    };
    for (const Language& l : languages) {
        SCOPED_TRACE(l.name);
        // Built anew in each pass and destroyed at its end, so the second language starts with its
        // own home, registry and globals.
        CaptionWindow w(l.english);
        const Captions c = w.Measure();
        std::printf("%s: %zu of %zu captions cut\n", l.name, c.cut.size(), c.all.size());
        std::set<std::string> cut;
        for (const auto& [caption, shown] : c.cut) {
            std::printf("  \"%s\" shows \"%s\"\n", caption.c_str(), shown.c_str());
            cut.insert(caption);
        }
        // Compared as whole sets, so the test fails for a newly cut caption and also for a listed
        // one that now fits. The order of the table does not matter.
        EXPECT_EQ(cut, l.cut);
        EXPECT_EQ(c.alike, std::set<std::string>{});
        if (const char* out = std::getenv("ZL2650_TEST_OUTPUT")) {
            // The measuring is over by now, so changing the page has no influence on the results.
            // The events are processed so that the page is laid out before the grab.
            w.window->ShowPage("bbCalibration");
            QApplication::processEvents();
            w.window->grab().toImage().save(QString(out) + "/calibration-page-" + (l.english ? "en" : "ru") + ".png");
        }
    }
}

} // namespace
} // namespace zl
