// The fixture simulator's network file names on the whole program.
#include "model/FastIni.h"
#include "platform/Folders.h"
#include "tests/automation/AppAutomationFixture.h"
#include "tests/model/FixtureNetworks.h"

#include <filesystem>
#include <string>

namespace zl::test {
namespace {

const std::string kSended = "SCPI/CALCulate1/FSIMulator/SENDed/";
const std::string kDeemb = kSended + "DEEMbed/PORT1";
const std::string kEmb = kSended + "PMCircuit/PORT2";

class FixtureCommandsTest : public AppAutomationTest {
protected:
    // Channel 1's network file names in a stored state, de-embedding of port
    // 1 and embedding of port 2.
    std::pair<std::string, std::string> StoredNames(const std::string& state)
    {
        ExpectOk(Call("SCPI/MMEMory/STORe", "STATe", {state}));
        const TFastIni ini(Data() + "State/" + state + ".cfg");
        const std::string section = "RangeView0Range";
        return {ini.ReadString(section, "DeembFile0", "?"), ini.ReadString(section, "EmbFile1", "?")};
    }
};

// After a recall whose network files are gone, a put of another missing name
// answered success and changed nothing: FILename still read the recalled
// name and the next stored state named it again. FILename now reads empty
// for a port without a network, and a put of a missing name or of that
// empty name clears the port, as it does on a port with a network.
TEST_F(FixtureCommandsTest, APutOfANameThatGivesNoNetworkClearsThePortWhateverStoodThere)
{
    const std::string folder = DataSubfolder("FixtureSim", true);
    const std::string deemb = folder + "tmpnet.s2p", emb = folder + "tmpemb.s2p";
    const std::string pad = folder + "pad.s2p";
    WriteNetwork(pad, {0.3, 1300.0}, MatchedPad(3));
    for (const std::string& name : {std::string("missing2"), std::string()}) {
        SCOPED_TRACE("put \"" + name + "\"");
        for (const std::string& file : {deemb, emb})
            WriteNetwork(file, {0.3, 1300.0}, MatchedPad(3));
        ExpectOk(Set(kDeemb + "/USER", "FILename", std::string("tmpnet")));
        ExpectOk(Set(kDeemb, "STATe", true));
        ExpectOk(Set(kEmb + "/USER", "FILename", std::string("tmpemb")));
        ExpectOk(Set(kEmb, "STATe", true));
        EXPECT_EQ(StoredNames("fixture"), std::make_pair(std::string("tmpnet"), std::string("tmpemb")));
        for (const std::string& file : {deemb, emb})
            std::filesystem::remove(file);
        ExpectOk(Call("SCPI/SYSTem", "PRESet"));
        ExpectOk(Call("SCPI/MMEMory/LOAD", "STATe", {std::string("fixture")}));

        // The recalled names stay for a later recall, yet no network is loaded.
        for (const std::string& port : {kDeemb, kEmb}) {
            EXPECT_EQ(Value<std::string>(port + "/USER", "FILename"), "") << port;
            EXPECT_FALSE(Value<bool>(port, "STATe")) << port;
        }
        EXPECT_EQ(StoredNames("recalled"), std::make_pair(std::string("tmpnet"), std::string("tmpemb")));

        ExpectOk(Set(kDeemb + "/USER", "FILename", name));
        EXPECT_EQ(StoredNames("deemb"), std::make_pair(std::string(), std::string("tmpemb")));
        ExpectOk(Set(kEmb + "/USER", "FILename", name));
        EXPECT_EQ(StoredNames("both"), std::make_pair(std::string(), std::string()));
        for (const std::string& port : {kDeemb, kEmb}) {
            ExpectOk(Set(port, "STATe", true));
            EXPECT_FALSE(Value<bool>(port, "STATe")) << port;
            EXPECT_EQ(Value<std::string>(port + "/USER", "FILename"), "") << port;

            // A loaded network is cleared as well, and its switch goes off.
            ExpectOk(Set(port + "/USER", "FILename", std::string("pad")));
            ExpectOk(Set(port, "STATe", true));
            ExpectOk(Set(port + "/USER", "FILename", name));
            EXPECT_EQ(Value<std::string>(port + "/USER", "FILename"), "") << port;
            EXPECT_FALSE(Value<bool>(port, "STATe")) << port;
        }
        EXPECT_EQ(StoredNames("cleared"), std::make_pair(std::string(), std::string()));
    }
}

// FILename reads empty without a network: a client that writes back what it
// read is answered success, and the port stays without one.
TEST_F(FixtureCommandsTest, TheNameReadWithoutANetworkIsTakenBack)
{
    for (const std::string& port : {kDeemb, kEmb, kSended + "DEEMbed/PORT2", kSended + "PMCircuit/PORT1"}) {
        SCOPED_TRACE(port);
        const std::string read = Value<std::string>(port + "/USER", "FILename");
        EXPECT_EQ(read, "");
        ExpectOk(Set(port + "/USER", "FILename", read));
        EXPECT_EQ(Value<std::string>(port + "/USER", "FILename"), "");
        EXPECT_FALSE(Value<bool>(port, "STATe"));
    }
}

} // namespace
} // namespace zl::test
