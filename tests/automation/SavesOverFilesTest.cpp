#include "automation/AutomationServer.h"
#include "automation/AutomationTable.h"
#include "automation/MainFrmChannels.h"
#include "display/LangModule.h"
#include "platform/ExceptionGuard.h"
#include "platform/Folders.h"
#include "platform/ScriptedModalWait.h"
#include "tests/support/TestEnv.h"
#include "tests/ui/DemoApp.h"
#include "ui/keys/KeyHandlers.h"
#include "ui/MainFrm.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zl::test {
namespace {

namespace fs = std::filesystem;

// The demo program on a manual loop with the automation tree served
// in-process.
struct Program : DemoApp {
    Program()
    {
        wait.threaded = true;
        started = Start(wait);
        channels = std::make_unique<TMainFrmChannels>(*MainFrm);
        server.SetChannels(channels.get());
    }
    ~Program()
    {
        server.SetChannels(nullptr);
        channels.reset();
        Stop();
    }

    TAutoReply Request(const std::string& below, const std::string& interface, const std::string& member,
                       std::vector<TAutoValue> args)
    {
        std::optional<TAutoReply> answer;
        server.Handle({std::string(TAutomationServer::kRootPath) + "/" + below, interface, member, std::move(args)},
                      [&](TAutoReply r) { answer = std::move(r); });
        EXPECT_TRUE(loop.PumpUntil([&] { return answer.has_value(); }, 60000));
        return answer.value_or(TAutoReply::Error("none", "no reply"));
    }
    // What the client is told when the call fails.
    std::optional<std::string> Call(const std::string& below, const std::string& member, std::vector<TAutoValue> args)
    {
        const TAutoReply r = Request(below, "", member, std::move(args));
        return r.Ok() ? std::nullopt : std::optional<std::string>(r.errorText);
    }
    std::optional<std::string> Set(const std::string& below, const std::string& property, TAutoValue value)
    {
        const TAutoReply r =
            Request(below, "org.freedesktop.DBus.Properties", "Set", {std::string(), property, std::move(value)});
        return r.Ok() ? std::nullopt : std::optional<std::string>(r.errorText);
    }
    // What the error box shows when the key's work fails.
    std::optional<std::string> Press(const char* handler)
    {
        std::optional<std::string> shown;
        SetExceptionReporter([&shown](const std::string& text) { shown = text; });
        const TKeySender key{"", 0};
        RunGuarded([&] { MainFrm->KeyHandlers().Click(handler)(&key); });
        SetExceptionReporter({});
        return shown;
    }

    ScriptedModalWait wait{loop};
    TAutomationServer server{AutomationTable()};
    std::unique_ptr<TMainFrmChannels> channels;
    bool started = false;
};

// The permission bits in octal, "none" without a file.
std::string ModeOf(const std::string& path)
{
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0)
        return "none";
    char text[8];
    std::snprintf(text, sizeof text, "%04o", st.st_mode & 07777);
    return text;
}

std::string LinkText(const std::string& path)
{
    std::error_code error;
    return fs::read_symlink(path, error).string();
}

// The file a save writes, as the user keeps it before the save.
enum class Form { Private, Link, ReadOnly };

// The mode of the file the form leaves the user's file with (a link's own
// mode is not its file's).
std::string ModeFor(Form form)
{
    return form == Form::Private ? "0600" : form == Form::Link ? "0640" : "0444";
}

struct Owner {
    const char* name;
    std::function<std::string(Program&)> file;
    // Saves; what the user or the client is told when it fails.
    std::function<std::optional<std::string>(Program&)> save;
    std::string before; // the file's text before the save
    std::string after;  // a text the save writes
    bool background;    // a write nobody asked for: never told
};

// Saves over a file that is there already, through each owner's own save
// path on the whole program. A private file came out readable by all; a
// link came out a plain file beside the file it names, which kept the old
// text; a file of mode 444 was replaced by one of 644 when the program ran
// without the right to pass over file modes. Now the mode stays, the link
// stays and its file is written, and a file that cannot be written in place
// is refused as a read-only folder refuses it (a background write, the kit
// number after a standard measurement, in silence) and left as it was.
TEST(SavesOverFilesTest, AFileKeepsItsModeItsLinkAndItsProtection)
{
    const std::string registrySection = "[" + TLangModule::RegistryKey().substr(1) + "]\r\n";
    const std::string collect = "SCPI/SENSe1/CORRection/COLLect";
    const std::string store = "SCPI/MMEMory/STORe";
    const Owner owners[] = {
        {"registry.ini, the kit number of a standard measurement over the bus",
         [](Program&) { return UserRegistryPath(); },
         [&](Program& p) {
             EXPECT_EQ(p.Set(collect + "/CKIT", "SELect", int64_t{4}), std::nullopt);
             return p.Call(collect + "/ACQuire", "OPEN", {int64_t{1}});
         },
         registrySection + "CalKitNumber=0\r\n", "CalKitNumber=3\r\n", true},
        {"a state file from the State key",
         [](Program& p) { return p.home.DataFolder() + "State/keys.cfg"; },
         [](Program& p) {
             p.ui.fileAnswers.push_back(p.home.DataFolder() + "State/keys.cfg");
             return p.Press("btSaveSetupClick");
         },
         "old", "[Network analyzer]", false},
        {"a state file over the bus", [](Program& p) { return p.home.DataFolder() + "State/bus.cfg"; },
         [&](Program& p) { return p.Call(store, "STATe", {std::string("bus")}); }, "old", "[Network analyzer]",
         false},
        {"a kit file", [](Program& p) { return p.home.DataFolder() + "CalKit/kit.dat"; },
         [&](Program& p) { return p.Call(store, "CKIT", {int64_t{11}, std::string("kit")}); }, "old", "[CalKit]",
         false},
        {"a limit table", [](Program& p) { return p.home.DataFolder() + "Limit/table.lim"; },
         [&](Program& p) { return p.Call(store, "LIMit", {std::string("table")}); }, "old", "[", false},
        {"a Touchstone file", [](Program& p) { return p.home.DataFolder() + "Touchstone/two.s2p"; },
         [&](Program& p) {
             EXPECT_EQ(p.Set(store + "/SNP/TYPE", "S2P", std::vector<double>{1, 2}), std::nullopt);
             return p.Call(store + "/SNP", "DATA", {std::string("two")});
         },
         "old", "# Hz S", false},
    };
    const std::pair<Form, const char*> forms[] = {
        {Form::Private, "mode 600"},
        {Form::Link, "a link to a file in another folder"},
        {Form::ReadOnly, "mode 444, run without the right to pass over file modes"}};

    for (const auto& [form, formName] : forms) {
        SCOPED_TRACE(formName);
        Program program;
        ASSERT_TRUE(program.started);
        for (const Owner& owner : owners) {
            SCOPED_TRACE(owner.name);
            const std::string path = owner.file(program);
            ASSERT_TRUE(MakeFolders(path.substr(0, path.rfind('/'))));
            // A link is relative from the data folder, absolute from the settings.
            const bool inData = path.rfind(program.home.DataFolder(), 0) == 0;
            const std::string kept = program.home.Root() + (inData ? "data/Kept/" : "dotfiles/") +
                                     path.substr(path.rfind('/') + 1);
            const std::string linkText = inData ? "../Kept/" + kept.substr(kept.rfind('/') + 1) : kept;
            const std::string file = form == Form::Link ? kept : path;
            ASSERT_TRUE(MakeFolders(file.substr(0, file.rfind('/'))));
            WriteText(file, owner.before);
            const std::string mode = ModeFor(form);
            ASSERT_EQ(::chmod(file.c_str(), std::stoi(mode, nullptr, 8)), 0);
            if (form == Form::Link) {
                ASSERT_EQ(::symlink(linkText.c_str(), path.c_str()), 0);
            }
            program.ui.shown.clear();

            std::optional<std::string> told;
            {
                std::optional<FileModesHold> held;
                if (form == Form::ReadOnly)
                    held.emplace();
                told = owner.save(program);
            }

            const std::string text = ReadText(file);
            EXPECT_EQ(ModeOf(file), mode);
            if (form == Form::Link)
                EXPECT_EQ(LinkText(path), linkText) << "the link stays";
            else
                EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
            if (form == Form::ReadOnly) {
                EXPECT_EQ(text, owner.before);
                if (owner.background)
                    EXPECT_EQ(told, std::nullopt);
                else
                    EXPECT_EQ(told, "Cannot write file (Permission denied): " + path);
            } else {
                EXPECT_EQ(told, std::nullopt);
                EXPECT_NE(text.find(owner.after), std::string::npos) << text.substr(0, 200);
            }
            for (const FakeUiServices::Shown& shown : program.ui.shown)
                EXPECT_NE(shown.kind, "error") << shown.text;
        }

        // At the shutdown, autosave writes Last.cfg in the background; a
        // refusal goes where any failure of the shutdown goes, which for the
        // session's end is no box.
        const std::string last = program.home.DataFolder() + "State/Last.cfg";
        const std::string kept = program.home.DataFolder() + "Kept/Last.cfg";
        const std::string file = form == Form::Link ? kept : last;
        WriteText(file, "old");
        const std::string mode = ModeFor(form);
        ASSERT_EQ(::chmod(file.c_str(), std::stoi(mode, nullptr, 8)), 0);
        if (form == Form::Link) {
            ASSERT_EQ(::symlink("../Kept/Last.cfg", last.c_str()), 0);
        }
        MainFrm->AutoSave = true;
        program.ui.shown.clear();
        {
            std::optional<FileModesHold> held;
            if (form == Form::ReadOnly)
                held.emplace();
            program.server.SetChannels(nullptr);
            program.channels.reset();
            program.Stop();
        }
        EXPECT_EQ(ModeOf(file), mode);
        EXPECT_EQ(form == Form::Link, fs::is_symlink(last));
        const std::string text = ReadText(file);
        if (form == Form::ReadOnly)
            EXPECT_EQ(text, "old");
        else
            EXPECT_NE(text.find("[Network analyzer]"), std::string::npos) << text.substr(0, 200);
        EXPECT_TRUE(program.ui.shown.empty());
    }
}

} // namespace
} // namespace zl::test
