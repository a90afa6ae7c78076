#include "model/FastIni.h"
#include "model/StringHash.h"
#include "platform/Errors.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <map>

namespace zl {
namespace {

TFastIni Parse(const std::string& text)
{
    TFastIni ini;
    ini.SetText(text);
    return ini;
}

TEST(FastIniTest, LaterLineWinsAndBothAreWritten)
{
    TFastIni ini;
    ini.WriteString("S", "A", "1");
    ini.WriteString("S", "A", "2");
    EXPECT_EQ(ini.ReadString("S", "A", ""), "2");
    EXPECT_EQ(ini.Text(), "[S]\r\nA=1\r\nA=2\r\n\r\n");
}

TEST(FastIniTest, LineBreaksInAValueCannotPlantKeys)
{
    TFastIni ini;
    ini.WriteString("S", "Caption", "evil\r\nAutoSave=1\n[Other]");
    ini.WriteString("S", "Name", "x");
    TFastIni back;
    back.SetText(ini.Text());
    EXPECT_EQ(back.ReadString("S", "Caption", ""), "evil  AutoSave=1 [Other]");
    EXPECT_EQ(back.ReadString("S", "AutoSave", "none"), "none");
    EXPECT_EQ(back.ReadString("S", "Name", ""), "x");

    // The same for a section name such as a kit or file name.
    TFastIni sections;
    sections.WriteString("Kit]\r\n[Main]\nAutoSave=1\r\n[Kit", "Name", "a");
    sections.WriteString("Main", "Other", "b");
    TFastIni read;
    read.SetText(sections.Text());
    std::vector<std::string> names;
    read.ReadSections(names);
    EXPECT_EQ(names, (std::vector<std::string>{"Kit]  [Main] AutoSave=1  [Kit", "Main"}));
    EXPECT_EQ(read.ReadString("Main", "AutoSave", "none"), "none");
}

TEST(FastIniTest, KeysAndSectionsAreCaseSensitive)
{
    auto ini = Parse("[Range]\nNPoints=201\n");
    EXPECT_EQ(ini.ReadInteger("Range", "NPoints", 0), 201);
    EXPECT_EQ(ini.ReadInteger("Range", "npoints", -1), -1);
    EXPECT_EQ(ini.ReadInteger("range", "NPoints", -1), -1);
    EXPECT_TRUE(ini.ValueExists("Range", "npoints")); // this one ignores case
    ini.SetCaseSensitive(false);
    EXPECT_EQ(ini.ReadInteger("RANGE", "npoints", -1), 201);
}

TEST(FastIniTest, RepeatedSectionsCommentsAndStrayLines)
{
    auto ini = Parse("stray=1\r\n[A]\r\nx=1\r\n; c=3\r\n  key  =  spaced value  \r\nbare line\r\n"
                     "[B]\ny=2\n[A]\nz=3\n");
    std::vector<std::string> sections;
    ini.ReadSections(sections);
    EXPECT_EQ(sections, (std::vector<std::string>{"A", "B", "A"}));
    // Reads see only the last section of a name.
    EXPECT_EQ(ini.ReadString("A", "x", "none"), "none");
    EXPECT_EQ(ini.ReadString("A", "z", ""), "3");
    ini.EraseSection("A");
    EXPECT_EQ(ini.ReadString("A", "key", ""), "spaced value");
    EXPECT_EQ(ini.ReadString("A", "c", "none"), "none");
    std::vector<std::string> names;
    ini.ReadSection("A", names);
    EXPECT_EQ(names, (std::vector<std::string>{"x", "key", ""}));
    EXPECT_EQ(ini.ReadString("", "stray", "lost"), "lost");
}

TEST(FastIniTest, TypedReadsFallBackToDefaults)
{
    auto ini = Parse("[T]\nh1=0x1F\nh2=$1F\nbad=12abc\nb=2\nf1=1,5\nf2=1.5\nf3=abc\nf4=1.5,2\nneg=-$10\n"
                     "empty=\nnan=NAN\nbig=99999999999\nall=$FFFFFFFF\n");
    EXPECT_EQ(ini.ReadInteger("T", "h1", 0), 31);
    EXPECT_EQ(ini.ReadInteger("T", "h2", 0), 31);
    EXPECT_EQ(ini.ReadInteger("T", "neg", 0), -16);
    EXPECT_EQ(ini.ReadInteger("T", "bad", 7), 7);
    EXPECT_EQ(ini.ReadInteger("T", "big", 7), 7);
    EXPECT_EQ(ini.ReadInteger("T", "all", 7), -1);
    EXPECT_TRUE(ini.ReadBool("T", "b", false));
    EXPECT_TRUE(ini.ReadBool("T", "missing", true));
    EXPECT_DOUBLE_EQ(ini.ReadFloat("T", "f1", 0), 1.5);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("T", "f2", 0), 1.5);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("T", "f3", 9), 9);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("T", "f4", 9), 9);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("T", "empty", 9), 9);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("T", "nan", 9), 9);
}

TEST(FastIniTest, FloatsAndBooleansRoundTrip)
{
    TFastIni ini;
    const double values[] = {0.0, 1300.0, 0.3, -1e-9, 1.23456789012345e20, 2.0 / 3.0};
    for (size_t i = 0; i < std::size(values); ++i)
        ini.WriteFloat("F", "v" + std::to_string(i), values[i]);
    ini.WriteBool("F", "on", true);
    ini.WriteInteger("F", "n", -42);
    TFastIni back;
    back.SetText(ini.Text());
    for (size_t i = 0; i < std::size(values); ++i)
        EXPECT_NEAR(back.ReadFloat("F", "v" + std::to_string(i), 1), values[i], std::fabs(values[i]) * 1e-14);
    EXPECT_EQ(back.ReadString("F", "on", ""), "1");
    EXPECT_EQ(back.ReadInteger("F", "n", 0), -42);
    EXPECT_EQ(back.ReadString("F", "v1", ""), "1300");
}

TEST(FastIniTest, HexBlocks)
{
    TFastIni ini;
    const uint8_t bytes[] = {0x00, 0x7F, 0xFF};
    ini.WriteBinaryStream("B", "k", bytes);
    EXPECT_EQ(ini.ReadString("B", "k", ""), "007FFF");
    std::vector<uint8_t> out;
    EXPECT_EQ(ini.ReadBinaryStream("B", "k", out), 3);
    EXPECT_EQ(out, (std::vector<uint8_t>{0x00, 0x7F, 0xFF}));

    auto odd = Parse("[B]\nodd=007FF\nbad=01ZZ02\nlower=abcd\n");
    out.clear();
    EXPECT_EQ(odd.ReadBinaryStream("B", "odd", out), 2);
    EXPECT_EQ(out, (std::vector<uint8_t>{0x00, 0x7F}));
    out.clear();
    EXPECT_EQ(odd.ReadBinaryStream("B", "bad", out), 3); // stops decoding, size as the text says
    EXPECT_EQ(out, (std::vector<uint8_t>{0x01, 0x00, 0x00}));
    out.clear();
    EXPECT_EQ(odd.ReadBinaryStream("B", "lower", out), 2);
    EXPECT_EQ(out, (std::vector<uint8_t>{0xAB, 0xCD}));
    out.clear();
    EXPECT_EQ(odd.ReadBinaryStream("B", "none", out), 0);
    EXPECT_TRUE(out.empty());
}

TEST(FastIniTest, FilesEmptyStoresAndErrors)
{
    test::TempDir dir;
    std::string path = dir.File("state.cfg");
    {
        TFastIni ini(path);
        ini.UpdateFile(); // never written to: no file
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    {
        TFastIni ini(path);
        ini.WriteString("S", "k", "v");
        ini.UpdateFile();
    }
    EXPECT_EQ(test::ReadText(path), "[S]\r\nk=v\r\n\r\n");
    {
        TFastIni empty(dir.File("other.cfg"));
        empty.Rename(path, false);
        empty.UpdateFile(); // leaves the old file in place
    }
    EXPECT_EQ(TFastIni(path).ReadString("S", "k", ""), "v");
    {
        TFastIni replaced(dir.File("nothing.cfg"));
        replaced.Rename(path, false);
        SaveIniReplacing(replaced); // the old "delete, then write" leaves no file
    }
    EXPECT_FALSE(std::filesystem::exists(path));

    std::filesystem::create_directories(dir.File("folder.cfg"));
    try {
        TFastIni unreadable(dir.File("folder.cfg"));
        ADD_FAILURE() << "a folder is not a readable file";
    } catch (const FileError&) {
    } catch (...) {
        ADD_FAILURE() << "wrong exception";
    }
}

// Every settings and state file was read whole with no bound: a 2 GB file
// held the program for tens of seconds and gigabytes. Past the bound, and
// for anything that is not a regular file (a FIFO would block the read), the
// load is refused at once and a store reloaded onto the file keeps its lines.
TEST(FastIniTest, AFileTooLargeOrNotAFileIsRefusedAndTheStoreStaysAsItWas)
{
    test::TempDir dir;
    const std::string huge = dir.File("huge.cfg");
    test::WriteText(huge, "[S]\r\nk=huge\r\n");
    // Sparse: the size costs no disk.
    ASSERT_EQ(::truncate(huge.c_str(), static_cast<off_t>(TFastIni::kMaxFileBytes) + 1), 0);
    std::filesystem::create_directories(dir.File("folder.cfg"));
    ASSERT_EQ(::mkfifo(dir.File("fifo.cfg").c_str(), 0600), 0);
    struct Case {
        std::string path;
        bool tooLarge;
    } cases[] = {{huge, true}, {dir.File("folder.cfg"), false}, {dir.File("fifo.cfg"), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto refusal = [&](const std::function<void()>& load) -> std::string {
            try {
                load();
            } catch (const FileTooLargeError&) {
                return "too large";
            } catch (const FileError&) {
                return "not a file";
            }
            return "loaded";
        };
        const std::string expected = c.tooLarge ? "too large" : "not a file";
        EXPECT_EQ(refusal([&] { TFastIni ini(c.path); }), expected);
        TFastIni kept;
        kept.WriteString("S", "k", "kept");
        EXPECT_EQ(refusal([&] { kept.Rename(c.path, true); }), expected);
        EXPECT_EQ(kept.ReadString("S", "k", ""), "kept");
    }
}

TEST(FastIniTest, HostileTextNeverCrashes)
{
    std::string text = "[S]\n";
    text += std::string(100000, '=') + "\n";
    text += "[\n]\n[]\n[[x]]\nk=" + std::string(1 << 20, 'Z') + "\n";
    text += std::string("\0\0=\0\n", 5);
    auto ini = Parse(text);
    std::vector<uint8_t> out;
    EXPECT_EQ(ini.ReadBinaryStream("[x]", "k", out), 1 << 19);
    EXPECT_EQ(ini.ReadInteger("[x]", "k", 5), 5);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("[x]", "k", 5), 5);
    EXPECT_EQ(ini.ReadString("S", "", "d"), std::string(99999, '='));
}

// Names whose two 16-byte halves are equal all share HashOf 0; a file full
// of them must neither be misread nor pile up in one chain of the tables.
TEST(FastIniTest, CollidingNamesStayFoundAndSpread)
{
    constexpr int kKeys = 40000;
    constexpr size_t kBuckets = 40009;
    std::string text = "[S]\n";
    std::vector<std::string> names;
    std::map<size_t, int> perBucket;
    for (int i = 0; i < kKeys; ++i) {
        std::string half = std::to_string(i);
        half.insert(0, 16 - half.size(), 'k');
        names.push_back(half + half);
        ASSERT_EQ(TStringHash::HashOf(names.back()), 0u);
        ++perBucket[TStringHash{}(names.back()) % kBuckets];
        text += names.back() + "=" + std::to_string(i) + "\n";
    }
    int longest = 0;
    for (const auto& [bucket, count] : perBucket)
        longest = std::max(longest, count);
    EXPECT_LE(longest, 20);

    auto ini = Parse(text);
    for (int i = 0; i < kKeys; i += 97)
        EXPECT_EQ(ini.ReadInteger("S", names[static_cast<size_t>(i)], -1), i);
    EXPECT_EQ(ini.ReadInteger("S", names.back(), -1), kKeys - 1);
    EXPECT_EQ(ini.ReadInteger("S", "kkkkkkkkkkkkkkkk", -1), -1);
    ini.WriteInteger("S", names[5], 77);
    EXPECT_EQ(ini.ReadInteger("S", names[5], -1), 77);
    std::vector<std::string> read;
    ini.ReadSection("S", read);
    EXPECT_EQ(read.size(), static_cast<size_t>(kKeys) + 1) << "a write appends; the later line wins";
}

// Writers go back to a section they wrote before (the main section of a
// state file gets keys first and last); each section keeps its lines in the
// order written, reads between writes see every line, and the text holds
// the sections in the order they were first written.
TEST(FastIniTest, WritesThatGoBackToEarlierSectionsKeepEverySectionWhole)
{
    TFastIni ini;
    std::vector<std::string> order;
    std::map<std::string, std::vector<std::string>> lines;
    std::map<std::pair<std::string, std::string>, std::string> last;
    for (int i = 0; i < 3000; ++i) {
        // Round and round over three sections, now and then a run in one.
        const std::string section = "S" + std::to_string(i % 7 < 4 ? i % 3 : 1);
        const std::string key = "Key" + std::to_string(i % 1000);
        const std::string value = std::string(static_cast<size_t>(i % 37), 'v') + std::to_string(i);
        ini.WriteString(section, key, value);
        if (lines.find(section) == lines.end())
            order.push_back(section);
        lines[section].push_back(key + "=" + value);
        last[{section, key}] = value;
        if (i % 97 == 0) {
            for (const auto& [where, value] : last)
                ASSERT_EQ(ini.ReadString(where.first, where.second, "none"), value) << i;
        }
    }
    for (const auto& [where, value] : last)
        EXPECT_EQ(ini.ReadString(where.first, where.second, "none"), value);
    // A deleted key takes its last line out and nothing else.
    for (const std::string& section : order) {
        auto& held = lines[section];
        const std::string name = held.front().substr(0, held.front().find('=') + 1);
        ini.DeleteKey(section, name.substr(0, name.size() - 1));
        const auto line = std::find_if(held.rbegin(), held.rend(),
                                       [&](const std::string& l) { return l.rfind(name, 0) == 0; });
        held.erase(std::next(line).base());
    }
    std::string expected;
    for (const std::string& section : order) {
        expected += "[" + section + "]\r\n";
        for (const std::string& line : lines[section])
            expected += line + "\r\n";
        expected += "\r\n";
    }
    EXPECT_EQ(ini.Text(), expected);
}

// A loaded file's sections lie end to end; each kind of edit, to the first,
// a middle or the last section, leaves every other section as it was, and a
// second edit after it lands where it should.
TEST(FastIniTest, EditsOfALoadedFileKeepEverySectionWhole)
{
    using Edit = std::function<void(TFastIni&)>;
    const std::string loaded = "[A]\na=1\nb=2\n[B]\nc=3\n[C]\nd=4\ne=5\n";
    struct Case {
        const char* name;
        Edit edit;
        std::string expected;
    } cases[] = {
        {"write to the first", [](TFastIni& i) { i.WriteString("A", "x", "9"); },
         "[A]|a=1|b=2|x=9||[B]|c=3||[C]|d=4|e=5||"},
        {"write to the last", [](TFastIni& i) { i.WriteString("C", "x", "9"); },
         "[A]|a=1|b=2||[B]|c=3||[C]|d=4|e=5|x=9||"},
        {"delete in a middle one", [](TFastIni& i) { i.DeleteKey("B", "c"); }, "[A]|a=1|b=2||[B]||[C]|d=4|e=5||"},
        {"delete in the last", [](TFastIni& i) { i.DeleteKey("C", "d"); }, "[A]|a=1|b=2||[B]|c=3||[C]|e=5||"},
        {"erase a middle one", [](TFastIni& i) { i.EraseSection("B"); }, "[A]|a=1|b=2||[C]|d=4|e=5||"},
        {"add a section", [](TFastIni& i) { i.WriteString("D", "x", "9"); },
         "[A]|a=1|b=2||[B]|c=3||[C]|d=4|e=5||[D]|x=9||"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto ini = Parse(loaded);
        c.edit(ini);
        std::string expected = c.expected;
        std::string text = ini.Text();
        std::replace(expected.begin(), expected.end(), '|', '\n');
        std::erase(text, '\r');
        EXPECT_EQ(text, expected);
        // The sections around the edit still take lines of their own.
        ini.WriteString("A", "y", "7");
        ini.WriteString("C", "z", "8");
        EXPECT_EQ(ini.ReadString("A", "y", ""), "7");
        EXPECT_EQ(ini.ReadString("C", "z", ""), "8");
        EXPECT_EQ(ini.ReadString("A", "a", ""), "1");
        EXPECT_EQ(ini.ReadString("C", "e", ""), "5");
    }
}

// Keys read in the order they were written, as readers do, in a long
// section where a name repeats, whether the repeat was there at the first
// read or written after it: the later line is found.
TEST(FastIniTest, ReadsInTheWrittenOrderFindTheLaterLineOfARepeatedName)
{
    for (const bool repeatAfterFirstRead : {false, true}) {
        SCOPED_TRACE(repeatAfterFirstRead);
        TFastIni ini;
        for (int k = 0; k < 200; ++k)
            ini.WriteInteger("S", "Key" + std::to_string(k), k);
        if (repeatAfterFirstRead) {
            EXPECT_EQ(ini.ReadInteger("S", "Key0", -1), 0);
        }
        ini.WriteInteger("S", "Key100", -100);
        for (int k = 0; k < 200; ++k)
            EXPECT_EQ(ini.ReadInteger("S", "Key" + std::to_string(k), -1), k == 100 ? -100 : k);
        TFastIni loaded;
        loaded.SetText(ini.Text());
        for (int k = 0; k < 200; ++k)
            EXPECT_EQ(loaded.ReadInteger("S", "Key" + std::to_string(k), -1), k == 100 ? -100 : k);
    }
}

// More long sections than the store keeps key tables for, read in turn.
TEST(FastIniTest, ManyLongSectionsReadInTurnAreAllFound)
{
    std::string text;
    for (int s = 0; s < 40; ++s) {
        text += "[Section" + std::to_string(s) + "]\n";
        for (int k = 0; k < 100; ++k)
            text += "Key" + std::to_string(k) + "=" + std::to_string(s * 1000 + k) + "\n";
    }
    auto ini = Parse(text);
    for (int k = 99; k >= 0; k -= 3)
        for (int s = 0; s < 40; ++s)
            ASSERT_EQ(ini.ReadInteger("Section" + std::to_string(s), "Key" + std::to_string(k), -1), s * 1000 + k);
    ini.DeleteKey("Section7", "Key5");
    EXPECT_EQ(ini.ReadInteger("Section7", "Key5", -1), -1);
    EXPECT_EQ(ini.ReadInteger("Section7", "Key6", -1), 7006);
    EXPECT_EQ(ini.ReadInteger("Section8", "Key5", -1), 8005);
}

// A read after DeleteKey finds the line before the one deleted, in a short
// section and in a long one.
TEST(FastIniTest, DeleteKeyUncoversTheEarlierLineOfTheName)
{
    for (const int padding : {0, 300}) {
        SCOPED_TRACE(padding);
        TFastIni ini;
        ini.WriteString("S", "A", "1");
        for (int k = 0; k < padding; ++k)
            ini.WriteString("S", "Pad" + std::to_string(k), "x");
        ini.WriteString("S", "A", "2");
        EXPECT_EQ(ini.ReadString("S", "A", ""), "2");
        ini.DeleteKey("S", "A");
        EXPECT_EQ(ini.ReadString("S", "A", ""), "1");
        ini.DeleteKey("S", "A");
        EXPECT_EQ(ini.ReadString("S", "A", "none"), "none");
        EXPECT_EQ(ini.ReadString("S", "Pad0", "none"), padding ? "x" : "none");
    }
}

// The registry's look through a section's lines finds what a read finds,
// and its replacement of a key leaves what deleting the key until it is
// gone and writing it leave, in any section: one followed by a section
// whose name reads as a line of the key, a repeated one, a long one with
// the key first and last, an empty one, one the store lacks; and in a store
// that ignores case.
TEST(FastIniTest, ScanAndReplaceAgreeWithReadDeleteAndWrite)
{
    std::string longSection = "[S]\nK=first\n";
    for (int k = 0; k < 100; ++k)
        longSection += "Pad" + std::to_string(k) + "=x\nbare line\n";
    longSection += "KK=no\nK=last\n[T]\nK=t\n";
    const std::string stores[] = {
        "[S]\nK=1\nKK=2\nK=3\n[K=9]\nx=1\n",
        "[S]\nK=1\n[T]\nK=2\n[S]\nJ=4\nK=3\nJ=5\n",
        longSection,
        "[S]\n[T]\nK=1\n",
        "[T]\nK=1\n",
        "[S]\n=empty\nk=lower\nK=upper\n",
    };
    for (const bool caseSensitive : {true, false})
        for (const std::string& text : stores)
            for (const std::string key : {"K", "", "KK", "K=", "k", "Absent"}) {
                SCOPED_TRACE(text + " key \"" + key + "\"" + (caseSensitive ? "" : " ignoring case"));
                auto scanned = Parse(text);
                auto reference = Parse(text);
                scanned.SetCaseSensitive(caseSensitive);
                reference.SetCaseSensitive(caseSensitive);
                const std::string none(1, '\x01');
                auto read = [&](const TFastIni& ini) {
                    const std::string value = ini.ReadString("S", key, none);
                    return value == none ? std::nullopt : std::optional(value);
                };
                EXPECT_EQ(scanned.ScanString("S", key), read(reference));

                scanned.ReplaceKey("S", key, "new");
                while (read(reference))
                    reference.DeleteKey("S", key);
                reference.WriteString("S", key, "new");
                EXPECT_EQ(scanned.Text(), reference.Text());
                // The store stays whole for what comes after.
                for (TFastIni* ini : {&scanned, &reference}) {
                    ini->WriteString("S", "after", "1");
                    ini->WriteString("T", "after", "2");
                }
                EXPECT_EQ(scanned.Text(), reference.Text());
                EXPECT_EQ(scanned.ScanString("S", key), read(reference));
                EXPECT_EQ(scanned.ReadString("T", "after", ""), "2");
            }
}

TEST(FastIniTest, LinesBreakAtCrLfAtLfAndAtCrAlone)
{
    struct Case {
        const char* name;
        std::string breakText;
    } cases[] = {{"CR LF", "\r\n"}, {"LF", "\n"}, {"CR", "\r"}, {"LF CR", "\n\r"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = "[S]" + c.breakText;
        for (int k = 0; k < 5000; ++k)
            text += "  K" + std::to_string(k) + " = " + std::to_string(k) + " " + c.breakText;
        text += "[T]" + c.breakText + "last=end";
        auto ini = Parse(text);
        std::vector<std::string> names;
        ini.ReadSection("S", names);
        EXPECT_EQ(names.size(), 5000u);
        EXPECT_EQ(ini.ReadInteger("S", "K0", -1), 0);
        EXPECT_EQ(ini.ReadInteger("S", "K4999", -1), 4999);
        EXPECT_EQ(ini.ReadString("T", "last", ""), "end");
    }
}

// An editor's UTF-8 byte-order mark before the first header hid that
// section. One mark at the start of a file is skipped; the store writes none.
TEST(FastIniTest, AByteOrderMarkBeforeTheFirstSectionIsSkipped)
{
    test::TempDir dir;
    const std::string path = dir.File("marked.ini");
    test::WriteText(path, "\xEF\xBB\xBF[First]\r\nx=1\r\n\r\n[Second]\r\ny=2\r\n");
    TFastIni ini(path);
    EXPECT_EQ(ini.ReadInteger("First", "x", 0), 1);
    EXPECT_EQ(ini.Text(), "[First]\r\nx=1\r\n\r\n[Second]\r\ny=2\r\n\r\n");
    // Only the one a file begins with: a second is a stray line's bytes.
    test::WriteText(path, "\xEF\xBB\xBF\xEF\xBB\xBF[First]\r\nx=1\r\n");
    ini.Rename(path, true);
    EXPECT_TRUE(ini.Empty());
}

} // namespace
} // namespace zl
