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
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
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
enum class Form { Private, Link, ReadOnly, DeviceLink, FifoLink, FolderLink, OtherOwner, ClosedFolder };

// A link to something that is no file: a device node of the test's own, a
// FIFO, a folder.
bool LinksToNode(Form form)
{
    return form == Form::DeviceLink || form == Form::FifoLink || form == Form::FolderLink;
}
bool Linked(Form form) { return form == Form::Link || LinksToNode(form); }

// The mode of the file the form leaves the user's file with (a link's own
// mode is not its file's).
std::string ModeFor(Form form)
{
    switch (form) {
    case Form::Private:
        return "0600";
    case Form::ReadOnly:
        return "0444";
    case Form::OtherOwner:
        return "0664";
    default:
        return "0640";
    }
}

// Makes what a link of the form names; false where this process may not.
bool MakeNode(Form form, const std::string& path)
{
    switch (form) {
    case Form::DeviceLink: // the null device's numbers, in the test's own folder
        return ::mknod(path.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
    case Form::FifoLink:
        return ::mkfifo(path.c_str(), 0666) == 0;
    default:
        return ::mkdir(path.c_str(), 0755) == 0 && (WriteText(path + "/inside", "kept"), true);
    }
}

// What stands at a name, told apart from anything put in its place.
struct Node {
    mode_t kind = 0;
    ino_t inode = 0;
    dev_t device = 0;
    uid_t owner = 0;
    gid_t group = 0;
    bool operator==(const Node&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Node& node)
{
    return out << "kind " << (node.kind >> 12) << ", inode " << node.inode << ", device " << node.device << ", owner "
               << node.owner << ":" << node.group;
}
std::optional<Node> NodeAt(const std::string& path)
{
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0)
        return std::nullopt;
    return Node{st.st_mode & S_IFMT, st.st_ino, st.st_rdev, st.st_uid, st.st_gid};
}

std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

// Another user and another group than ours.
const uid_t kOtherUser = ::geteuid() + 4242;
const gid_t kOtherGroup = ::getegid() + 4242;

// Whether this process may set the form up: only root makes a device node
// or gives a file away.
bool MayMake(Form form)
{
    TempDir probe;
    if (form == Form::DeviceLink)
        return MakeNode(form, probe.File("node"));
    if (form == Form::OtherOwner) {
        WriteText(probe.File("file"), "x");
        return ::chown(probe.File("file").c_str(), kOtherUser, kOtherGroup) == 0;
    }
    return true;
}

// How a save treats the file the form made, and what it tells.
struct Expected {
    bool written;
    std::optional<std::string> told; // for a save someone asked for
};
Expected ExpectedFor(Form form, const std::string& path)
{
    switch (form) {
    case Form::ReadOnly:
        return {false, "Cannot write file (Permission denied): " + path};
    case Form::DeviceLink:
    case Form::FifoLink:
    case Form::FolderLink:
        return {false, "Not a file: " + path};
    case Form::ClosedFolder:
        return {false, "Cannot create a file in the folder (Permission denied): " + FolderOf(path)};
    default:
        return {true, std::nullopt};
    }
}

// While it lives, the program meets the file modes (and folder modes) that
// the form sets, as every user does; the folder of the file takes no new
// file for a closed folder.
struct FormHold {
    FormHold(Form form, const std::string& path)
        : closed(form == Form::ClosedFolder ? FolderOf(path) : std::string())
    {
        if (form == Form::ReadOnly || form == Form::ClosedFolder)
            modes.emplace();
        if (!closed.empty()) {
            EXPECT_EQ(::chmod(closed.c_str(), 0555), 0);
        }
    }
    ~FormHold()
    {
        if (!closed.empty())
            ::chmod(closed.c_str(), 0755);
    }
    std::string closed;
    std::optional<FileModesHold> modes;
};

struct Owner {
    const char* name;
    std::function<std::string(Program&)> file;
    // Saves; what the user or the client is told when it fails.
    std::function<std::optional<std::string>(Program&)> save;
    std::string before; // the file's text before the save
    std::string after;  // a text the save writes
    bool background;    // a write nobody asked for: never told
    bool overBus = false; // a bus name that is a folder is a bad name
};

// Saves over a file that is there already, through each owner's own save
// path on the whole program. A private file came out readable by all; a
// link came out a plain file beside the file it names, which kept the old
// text; a file of mode 444 was replaced by one of 644 when the program ran
// without the right to pass over file modes. Now the mode stays, the link
// stays and its file is written, and a file that cannot be written in place
// is refused as a read-only folder refuses it (a background write, the kit
// number after a standard measurement, in silence) and left as it was.
// A link to a device, a FIFO or a folder had the device or the FIFO
// replaced by a plain file; another user's file became the program user's;
// a file in a folder that takes no new file was refused as a file that
// could not be made. Now only a regular file is replaced, anything else is
// refused and stays, another user's file keeps its owner (the test runs as
// root to make one), and the refusal in a closed folder names the folder.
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
         false, true},
        {"a kit file", [](Program& p) { return p.home.DataFolder() + "CalKit/kit.dat"; },
         [&](Program& p) { return p.Call(store, "CKIT", {int64_t{11}, std::string("kit")}); }, "old", "[CalKit]",
         false, true},
        {"a limit table", [](Program& p) { return p.home.DataFolder() + "Limit/table.lim"; },
         [&](Program& p) { return p.Call(store, "LIMit", {std::string("table")}); }, "old", "[", false, true},
        {"a Touchstone file", [](Program& p) { return p.home.DataFolder() + "Touchstone/two.s2p"; },
         [&](Program& p) {
             EXPECT_EQ(p.Set(store + "/SNP/TYPE", "S2P", std::vector<double>{1, 2}), std::nullopt);
             return p.Call(store + "/SNP", "DATA", {std::string("two")});
         },
         "old", "# Hz S", false, true},
    };
    const std::pair<Form, const char*> forms[] = {
        {Form::Private, "mode 600"},
        {Form::Link, "a link to a file in another folder"},
        {Form::ReadOnly, "mode 444, run without the right to pass over file modes"},
        {Form::DeviceLink, "a link to a device node"},
        {Form::FifoLink, "a link to a FIFO"},
        {Form::FolderLink, "a link to a folder"},
        {Form::OtherOwner, "another user's file of mode 664"},
        {Form::ClosedFolder, "in a folder of mode 555, run without the right to pass over file modes"}};

    std::vector<std::string> notRun;
    for (const auto& [form, formName] : forms) {
        SCOPED_TRACE(formName);
        if (!MayMake(form)) {
            notRun.push_back(formName);
            continue;
        }
        Program program;
        ASSERT_TRUE(program.started);
        for (const Owner& owner : owners) {
            SCOPED_TRACE(owner.name);
            const std::string path = owner.file(program);
            ASSERT_TRUE(MakeFolders(FolderOf(path)));
            // A link is relative from the data folder, absolute from the settings.
            const bool inData = path.rfind(program.home.DataFolder(), 0) == 0;
            const std::string kept = program.home.Root() + (inData ? "data/Kept/" : "dotfiles/") +
                                     path.substr(path.rfind('/') + 1);
            const std::string linkText = inData ? "../Kept/" + kept.substr(kept.rfind('/') + 1) : kept;
            const std::string file = Linked(form) ? kept : path;
            ASSERT_TRUE(MakeFolders(FolderOf(file)));
            const std::string mode = ModeFor(form);
            if (LinksToNode(form)) {
                ASSERT_TRUE(MakeNode(form, file));
            } else {
                WriteText(file, owner.before);
                ASSERT_EQ(::chmod(file.c_str(), std::stoi(mode, nullptr, 8)), 0);
            }
            if (form == Form::OtherOwner) {
                ASSERT_EQ(::chown(file.c_str(), kOtherUser, kOtherGroup), 0);
            }
            if (Linked(form)) {
                ASSERT_EQ(::symlink(linkText.c_str(), path.c_str()), 0);
            }
            const std::optional<Node> node = NodeAt(file);
            program.ui.shown.clear();

            std::optional<std::string> told;
            {
                const FormHold held(form, path);
                told = owner.save(program);
            }

            const Expected expected = ExpectedFor(form, path);
            const bool badName = owner.overBus && form == Form::FolderLink;
            EXPECT_EQ(told, owner.background ? std::nullopt
                            : badName        ? std::optional<std::string>("File name error")
                                             : expected.told);
            if (Linked(form))
                EXPECT_EQ(LinkText(path), linkText) << "the link stays";
            else
                EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
            if (LinksToNode(form)) {
                EXPECT_EQ(NodeAt(file), node);
            } else {
                const std::string text = ReadText(file);
                EXPECT_EQ(ModeOf(file), mode);
                if (expected.written)
                    EXPECT_NE(text.find(owner.after), std::string::npos) << text.substr(0, 200);
                else
                    EXPECT_EQ(text, owner.before);
            }
            if (form == Form::OtherOwner) {
                const std::optional<Node> now = NodeAt(file);
                ASSERT_TRUE(now);
                EXPECT_EQ(now->owner, kOtherUser);
                EXPECT_EQ(now->group, kOtherGroup);
            }
            for (const FakeUiServices::Shown& shown : program.ui.shown)
                EXPECT_NE(shown.kind, "error") << shown.text;
        }

        // At the shutdown, autosave writes Last.cfg in the background; a
        // refusal goes where any failure of the shutdown goes, which for the
        // session's end is no box.
        const std::string last = program.home.DataFolder() + "State/Last.cfg";
        const std::string kept = program.home.DataFolder() + "Kept/Last.cfg";
        const std::string file = Linked(form) ? kept : last;
        const std::string mode = ModeFor(form);
        if (LinksToNode(form)) {
            ASSERT_TRUE(MakeNode(form, file));
        } else {
            WriteText(file, "old");
            ASSERT_EQ(::chmod(file.c_str(), std::stoi(mode, nullptr, 8)), 0);
        }
        if (form == Form::OtherOwner) {
            ASSERT_EQ(::chown(file.c_str(), kOtherUser, kOtherGroup), 0);
        }
        if (Linked(form)) {
            ASSERT_EQ(::symlink("../Kept/Last.cfg", last.c_str()), 0);
        }
        const std::optional<Node> node = NodeAt(file);
        MainFrm->AutoSave = true;
        program.ui.shown.clear();
        {
            const FormHold held(form, last);
            program.server.SetChannels(nullptr);
            program.channels.reset();
            program.Stop();
        }
        EXPECT_EQ(Linked(form), fs::is_symlink(last));
        if (LinksToNode(form)) {
            EXPECT_EQ(NodeAt(file), node);
        } else {
            EXPECT_EQ(ModeOf(file), mode);
            const std::string text = ReadText(file);
            if (ExpectedFor(form, last).written)
                EXPECT_NE(text.find("[Network analyzer]"), std::string::npos) << text.substr(0, 200);
            else
                EXPECT_EQ(text, "old");
        }
        if (form == Form::OtherOwner) {
            const std::optional<Node> now = NodeAt(file);
            ASSERT_TRUE(now);
            EXPECT_EQ(now->owner, kOtherUser);
            EXPECT_EQ(now->group, kOtherGroup);
        }
        EXPECT_TRUE(program.ui.shown.empty());
    }
    if (!notRun.empty())
        GTEST_SKIP() << "only root makes a device node and gives a file away: " << notRun.size()
                     << " forms not run";
}

} // namespace
} // namespace zl::test
