/*
 * Holds a reviewed list of what each setter and method may do while a procedure holds the sweep,
 * and checks the automation tree against it in two ways. ReviewedRules turns the list into a map
 * keyed by node path and member name. The first test compares that map with the hold rule each
 * member declares, in both directions, so a member missing from either side fails. The second
 * borrows the sweep, calls the members through the server and judges the rule by the replies.
 * Together they show that the declared rules match the review and that the server acts on them.
 */
#include "automation/AutoErrors.h"
#include "calibration/SweepBorrow.h"
#include "tests/automation/AutomationFixture.h"

#include <algorithm>
#include <deque>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace zl::test {
namespace {

// What a setter or method does while a procedure holds the sweep.
enum class Rule { Runs, Refused, RefusesSome, EndsProcedure };

// A node may take several rows, one for each rule its members follow, but a member may appear only
// once under a node.
struct Reviewed {
    // The path is written as the node table writes it, with colons and without channel or port
    // numbers; the root is called SCPI.
    const char* node;
    Rule rule;
    const char* members; // separated by blanks
};

// Every setter and method of the tree, node by node, with what it does
// while a procedure holds the sweep, reviewed one by one. Refused: it would
// change a channel's sweep (stimulus, points, bandwidth, power, averaging,
// segments, fixture simulation, the low-pass grid), the trigger, the
// output, the reference, the channels or the traces they measure, the
// correction, the calibration, the kit in use or the system impedance, or
// it presets, recalls a state or measures a standard. Everything else runs:
// display, traces' formats and scales, markers, limits, files and prints,
// the kits' values and names (a standard is kept as measured; the kit only
// enters when the terms are computed), and the members that do nothing. A
// member added to the tree fails the tests below until it is listed here.
const Reviewed kReviewed[] = {
    {"SCPI", Rule::EndsProcedure, "ABORt"},

    {"CALCulate:PARameter", Rule::Refused, "COUNt DEFine SPORt"},
    {"CALCulate:PARameter", Rule::Runs, "SELect"},
    {"CALCulate:SELected", Rule::Runs, "FORMat"},
    {"CALCulate:SELected:MATH", Rule::Runs, "FUNCtion MEMorize"},
    {"CALCulate:SELected:SMOothing", Rule::Runs, "APERture STATe"},
    {"CALCulate:SELected:CORRection:EDELay", Rule::Runs, "TIME"},
    {"CALCulate:SELected:CORRection:OFFSet", Rule::Runs, "PHASe"},
    {"CALCulate:SELected:CONVersion", Rule::Runs, "FUNCtion STATe"},
    {"CALCulate:SELected:TRANsform:TIME", Rule::Runs, "CENTer KBESsel SPAN STARt STATe STIMulus STOP TYPE"},
    {"CALCulate:SELected:TRANsform:TIME", Rule::Refused, "LPFRequency"},
    {"CALCulate:SELected:TRANsform:TIME:IMPulse", Rule::Runs, "WIDTh"},
    {"CALCulate:SELected:TRANsform:TIME:STEP", Rule::Runs, "RTIMe"},
    {"CALCulate:SELected:FILTer:GATE:TIME", Rule::Runs, "CENTer SHAPe SPAN STARt STATe STOP TYPE"},
    {"CALCulate:SELected:FUNCtion", Rule::Runs, "EXECute PEXCursion PPOLarity TARGet TTRansition TYPE"},
    {"CALCulate:SELected:FUNCtion:DOMain", Rule::Runs, "COUPle STARt STATe STOP"},
    {"CALCulate:SELected:MSTatistics", Rule::Runs, "STATe"},
    {"CALCulate:SELected:MSTatistics:DOMain", Rule::Runs, "STATe"},
    {"CALCulate:SELected:MSTatistics:DOMain:MARKer", Rule::Runs, "STARt STOP"},
    {"CALCulate:SELected:MARKer", Rule::Runs, "ACTivate COUPle STATe X COUNt"},
    {"CALCulate:SELected:MARKer", Rule::RefusesSome, "SET_"},
    {"CALCulate:SELected:MARKer:REFerence", Rule::Runs, "STATe"},
    {"CALCulate:SELected:MARKer:FUNCtion", Rule::Runs, "EXECute PEXCursion PPOLarity TARGet TRACking TTRansition TYPE"},
    {"CALCulate:SELected:MARKer:FUNCtion:DOMain", Rule::Runs, "STARt STATe STOP COUPle"},
    {"CALCulate:SELected:MARKer:BWIDth", Rule::Runs, "STATe THReshold TYPE REFerence"},
    {"CALCulate:SELected:LIMit", Rule::Runs, "DATA STATe"},
    {"CALCulate:SELected:LIMit:DISPlay", Rule::Runs, "STATe"},
    {"CALCulate:SELected:LIMit:OFFSet", Rule::Runs, "AMPLitude MARKer STIMulus"},
    {"CALCulate:SELected:RLIMit", Rule::Runs, "DATA STATe"},
    {"CALCulate:SELected:RLIMit:DISPlay", Rule::Runs, "LINE SELect Value"},
    {"CALCulate:FSIMulator:SENDed:DEEMbed:PORT", Rule::Refused, "STATe"},
    {"CALCulate:FSIMulator:SENDed:DEEMbed:PORT:USER", Rule::Refused, "FILename"},
    {"CALCulate:FSIMulator:SENDed:PMCircuit:PORT", Rule::Refused, "STATe"},
    {"CALCulate:FSIMulator:SENDed:PMCircuit:PORT:USER", Rule::Refused, "FILename"},
    {"CALCulate:FSIMulator:SENDed:ZCONversion", Rule::Refused, "STATe"},
    {"CALCulate:FSIMulator:SENDed:ZCONversion:PORT:Z0", Rule::Refused, "R"},

    {"DISPlay", Rule::Refused, "SPLit"},
    {"DISPlay", Rule::Runs, "ENABle FSIGn IMAGe"},
    {"DISPlay:COLor", Rule::Runs, "BACK GRATicule RESet"},
    {"DISPlay:COLor:TRACe", Rule::Runs, "DATA MEMory"},
    {"DISPlay:UPDate", Rule::Runs, "IMMediate"},
    {"DISPlay:WINDow", Rule::Runs, "ACTivate SPLit"},
    {"DISPlay:WINDow:TITLe", Rule::Runs, "DATA STATe"},
    {"DISPlay:WINDow:X", Rule::Runs, "SPACing"},
    {"DISPlay:WINDow:Y:SCALe", Rule::Runs, "DIVisions"},
    {"DISPlay:WINDow:ANNotation:MARKer:ALIGn", Rule::Runs, "TYPE"},
    {"DISPlay:WINDow:ANNotation:MARKer:SINGle", Rule::Runs, "STATe"},
    {"DISPlay:WINDow:TRACe", Rule::Runs, "STATe"},
    {"DISPlay:WINDow:TRACe:Y:SCALe", Rule::Runs, "AUTO PDIVision RLEVel RPOSition"},
    {"DISPlay:WINDow:TRACe:MEMory", Rule::Runs, "STATe"},
    {"DISPlay:WINDow:TRACe:ANNotation:MARKer:POSition", Rule::Runs, "X Y"},

    {"MMEMory", Rule::Runs, "COPY DELete MDIRectory"},
    {"MMEMory:LOAD", Rule::Refused, "STATe SEGMent"},
    {"MMEMory:LOAD", Rule::Runs, "LIMit PLOSs RLIMit CKIT"},
    {"MMEMory:LOAD:CHANnel", Rule::Runs, "STATe"},
    {"MMEMory:STORe", Rule::Runs, "STATe STYPe IMAGe LIMit RLIMit SEGMent FDATa CKIT PLOSs"},
    {"MMEMory:STORe:CHANnel", Rule::Runs, "STATe CLEar"},
    {"MMEMory:STORe:SNP", Rule::Runs, "DATA FORMat"},
    {"MMEMory:STORe:SNP:TYPE", Rule::Runs, "S1P S2P"},

    {"HCOPy", Rule::Runs, "ABORt IMAGe IMMediate PAINt"},
    {"HCOPy:DATE", Rule::Runs, "STAMp"},
    {"IEEE4882", Rule::Refused, "RST"},
    {"IEEE4882", Rule::Runs, "TRG WAI CLS"},
    {"INITiate", Rule::Refused, "CONTinuous IMMediate"},
    {"TRIGger:SEQuence", Rule::Refused, "SOURce IMMediate SINGle"},
    {"OUTPut", Rule::Refused, "STATe"},

    {"SYSTem", Rule::Refused, "PRESet"},
    {"SYSTem", Rule::Runs, "LOCal REMote RWLock DATE TIME"},
    {"SYSTem:BEEPer:COMPlete", Rule::Runs, "IMMediate STATe"},
    {"SYSTem:BEEPer:WARNing", Rule::Runs, "IMMediate STATe"},
    {"SYSTem:CORRection", Rule::Refused, "STATe"},
    {"STATus", Rule::Runs, "PRESet"},
    {"STATus:OPERation", Rule::Runs, "ENABle NTRansition PTRansition"},
    {"STATus:QUEStionable", Rule::Runs, "ENABle NTRansition PTRansition"},
    {"STATus:QUEStionable:LIMit", Rule::Runs, "ENABle NTRansition PTRansition"},
    {"STATus:QUEStionable:LIMit:CHANnel", Rule::Runs, "ENABle NTRansition PTRansition"},
    {"STATus:QUEStionable:RLIMit", Rule::Runs, "ENABle NTRansition PTRansition"},
    {"STATus:QUEStionable:RLIMit:CHANnel", Rule::Runs, "ENABle NTRansition PTRansition"},

    {"SENSe:AVERage", Rule::Runs, "CLEar"},
    {"SENSe:AVERage", Rule::Refused, "COUNt STATe"},
    {"SENSe:BANDwidth", Rule::Refused, "RESolution"},
    {"SENSe:FREQuency", Rule::Refused, "CENTer CW SPAN STARt STOP"},
    {"SENSe:ROSCillator", Rule::Refused, "SOURce"},
    {"SENSe:SEGMent", Rule::Refused, "DATA"},
    {"SENSe:SWEep", Rule::Refused, "POINts TYPE"},
    {"SENSe:SWEep:POINt", Rule::Refused, "TIME"},
    {"SENSe:CORRection", Rule::Refused, "STATe CLEar"},
    {"SENSe:CORRection:COLLect", Rule::Runs, "CLEar"},
    {"SENSe:CORRection:COLLect", Rule::Refused, "SAVE"},
    {"SENSe:CORRection:COLLect:ACQuire", Rule::Refused, "LOAD OPEN SHORt THRU"},
    {"SENSe:CORRection:COLLect:ACQuire", Rule::Runs, "ISOLation"},
    {"SENSe:CORRection:COLLect:METHod", Rule::Runs, "ERESponse SOLT1 SOLT2"},
    {"SENSe:CORRection:COLLect:METHod:RESPonse", Rule::Runs, "OPEN SHORt THRU"},
    {"SENSe:CORRection:COLLect:DATA", Rule::Runs, "ISOLation LOAD OPEN SHORt"},
    {"SENSe:CORRection:COLLect:DATA:THRU", Rule::Runs, "MATCh TRANsmission"},
    {"SENSe:CORRection:COEFficient", Rule::Runs, "DATA"},
    {"SENSe:CORRection:COEFficient", Rule::Refused, "SAVE"},
    {"SENSe:CORRection:COEFficient:METHod", Rule::Runs, "ERESponse SOLT1 SOLT2"},
    {"SENSe:CORRection:COEFficient:METHod:RESPonse", Rule::Runs, "OPEN SHORt THRU"},
    {"SENSe:CORRection:EXTension", Rule::Runs, "STATe"},
    {"SENSe:CORRection:EXTension:PORT", Rule::Runs, "TIME LDC LOSS FREQuency"},
    {"SENSe:CORRection:EXTension:PORT:INCLude", Rule::Runs, "STATe"},
    {"SENSe:CORRection:RECeiver", Rule::Runs, "STATe"},
    {"SENSe:CORRection:RECeiver:COLLect", Rule::Runs, "ACQuire"},
    {"SENSe:CORRection:IMPedance:INPut", Rule::Refused, "MAGNitude"},
    {"SENSe:CORRection:COLLect:CKIT", Rule::Refused, "SELect"},
    {"SENSe:CORRection:COLLect:CKIT", Rule::Runs, "LABel RESet"},
    {"SENSe:CORRection:COLLect:CKIT:ORDer", Rule::Runs, "LOAD OPEN SHORt THRU"},
    {"SENSe:CORRection:COLLect:CKIT:STAN", Rule::Runs,
     "ARBitrary C0 C1 C2 C3 Delay L0 L1 L2 L3 LABel LOSS TYPE Z0"},

    {"SOURce:POWer", Rule::Refused, "CENTer SPAN STARt STOP"},
    {"SOURce:POWer:LEVel:IMMediate", Rule::Refused, "AMPLitude"},
    {"SOURce:POWer:LEVel:SLOPe", Rule::Refused, "DATA"},
    {"SOURce:POWer:PORT:CORRection", Rule::Refused, "STATe"},
    {"SOURce:POWer:PORT:CORRection", Rule::Runs, "DATA"},
    {"SOURce:POWer:PORT:CORRection:COLLect", Rule::Runs, "ACQuire"},
};

using MemberKey = std::pair<std::string, std::string>; // node path, member name

// Splits each row into one entry per member. The row for CALCulate:PARameter with "COUNt DEFine
// SPORt" gives three Refused entries, and the next row adds SELect as Runs under the same node. A
// member listed twice keeps its first rule, since emplace does not overwrite, and fails the
// calling test.
std::map<MemberKey, Rule> ReviewedRules()
{
    std::map<MemberKey, Rule> rules;
    for (const Reviewed& r : kReviewed) {
        std::istringstream names(r.members);
        for (std::string name; names >> name;)
            EXPECT_TRUE(rules.emplace(MemberKey{r.node, name}, r.rule).second) << r.node << " " << name << " twice";
    }
    return rules;
}

// Gives the rules readable names, so that a mismatch prints words instead of enumerator numbers.
const char* RuleName(Rule rule)
{
    switch (rule) {
    case Rule::Runs: return "runs";
    case Rule::Refused: return "refused";
    case Rule::RefusesSome: return "refuses some";
    case Rule::EndsProcedure: return "ends the procedure";
    }
    // Reached only by a value outside the enumerators; it also gives the function a result on
    // every path.
    return "";
}

// The object path of a node with every index 1: "SCPI/SENSe/FREQuency".
std::string ObjectPathOf(const std::string& nodePath)
{
    // SENSe:FREQuency becomes SCPI/SENSe/FREQuency, while the root already carries the prefix and
    // is returned as it is.
    std::string path = nodePath;
    std::replace(path.begin(), path.end(), ':', '/');
    return nodePath == "SCPI" ? path : "SCPI/" + path;
}

class SweepHoldRuleTest : public AutomationTest {
protected:
    void ExpectTheRefusedMembersRefusedWhileHeldBy(SweepHolder holder);

    const TNodeTable& table = AutomationTable();
};

TEST_F(SweepHoldRuleTest, EverySetterAndMethodHasItsReviewedRule)
{
    // This copy is used up as the tree is walked: matched entries are erased, and what is left at
    // the end has no counterpart in the tree.
    std::map<MemberKey, Rule> reviewed = ReviewedRules();
    for (const TNodeDef& node : table.Nodes()) {
        // A listed member of such a node would stay in the map and be reported below as not in the
        // tree.
        if (node.DeclaredOnly)
            continue;
        for (const TMemberDef& member : node.Members) {
            // Getters are kept out of the list because reading has to work while the sweep is
            // held; the declared rule is checked directly instead.
            if (member.Kind == TMemberKind::Get) {
                EXPECT_EQ(member.Hold, THoldRule::Runs) << node.Path << " " << member.Name;
                continue;
            }
            const auto found = reviewed.find({node.Path, member.Name});
            if (found == reviewed.end()) {
                // The loop goes on after a failure, so one run reports every unlisted member.
                ADD_FAILURE() << node.Path << " " << member.Name << " is not reviewed";
                continue;
            }
            // Translates the tree's own rule into the list's type. The last branch takes in
            // whatever is not one of the three named rules, so a new THoldRule value would count
            // as Runs until it is added here.
            const Rule rule = member.Hold == THoldRule::Refused         ? Rule::Refused
                              : member.Hold == THoldRule::RefusesSome   ? Rule::RefusesSome
                              : member.Hold == THoldRule::EndsProcedure ? Rule::EndsProcedure
                                                                        : Rule::Runs;
            // Converting one side to std::string makes this compare the text; two plain char
            // pointers would be compared by address.
            EXPECT_EQ(RuleName(rule), std::string(RuleName(found->second))) << node.Path << " " << member.Name;
            // Erasing also catches a name used twice under one node: the second member no longer
            // finds an entry and is reported as not reviewed.
            reviewed.erase(found);
        }
    }
    for (const auto& [key, rule] : reviewed)
        ADD_FAILURE() << key.first << " " << key.second << " is reviewed but not in the tree";
}

// Every setter and method of the tree, called over the bus view while a
// standard measurement holds the sweep, with placeholder arguments: the
// refused ones answer 200 naming the holder before anything else; the
// others are let through to their own checks (and those without arguments
// run); ABORt answers once the sweep is the user's again.
TEST_F(SweepHoldRuleTest, WhileAProcedureHoldsTheSweepExactlyTheRefusedMembersAreRefused)
{
    ExpectTheRefusedMembersRefusedWhileHeldBy(SweepHolder::StandardMeasurement);
}

// Works in two phases. While the borrow is alive it makes every call and checks the replies
// received so far; after the inner block has ended the borrow, it checks that the late answers
// have come in too.
void SweepHoldRuleTest::ExpectTheRefusedMembersRefusedWhileHeldBy(SweepHolder holder)
{
    const std::map<MemberKey, Rule> reviewed = ReviewedRules();
    // The expected text is built with the same holder as the borrow. Members let through may also
    // answer with an execution error because of their placeholder arguments, so only the full text
    // tells a refusal from such an error.
    const std::string refusal = "Execution error. " + SweepInUseText(holder, true);
    struct Called {
        std::string node, member;
        // Replies are collected in a list instead of a single slot, so that a missing answer and a
        // repeated one can both be detected.
        std::vector<TAutoReply> replies;
    };
    // Declared outside the block because the answer to ABORt arrives after the borrow has ended.
    // The order of destruction also matters: if an ASSERT leaves the function early, the borrow
    // goes first and the entries are still there for an answer it may release.
    std::deque<Called> called; // stays where it is as it grows: late answers land here
    {
        // The lifetime of this object marks the time the sweep is held, so the calls and the first
        // round of checks must stay inside this block.
        const TSweepBorrow borrow(*scannerModule.Scanner, holder);
        for (size_t n = 0; n < table.Nodes().size(); ++n) {
            const TNodeDef& node = table.At(static_cast<int>(n));
            if (node.DeclaredOnly || node.Path.empty())
                continue;
            // The list has no indices, so each node is called once, through its first instance.
            const std::string path = PathOf(ObjectPathOf(node.Path));
            auto call = [&](const TMemberDef& member, TBusRequest request) {
                // The entry has to exist before Handle runs, because the reply may come back
                // during the call and is written through this reference.
                Called& c = called.emplace_back(Called{node.Path, member.Name, {}});
                server.Handle(request, [&c](TAutoReply r) { c.replies.push_back(std::move(r)); });
            };
            const TBusInterface& bus = table.Bus(static_cast<int>(n));
            // Getters can appear as bus methods too and are skipped, as the list does not cover
            // them.
            for (const TBusMethod& method : bus.Methods)
                if (method.Member->Kind != TMemberKind::Get)
                    call(*method.Member, {path, "", method.Name, std::vector<TAutoValue>(method.In.size())});
            // Properties without a setter are read-only and have nothing to refuse. The others are
            // written through Set of the standard D-Bus properties interface, which takes the
            // interface name, the property name and the value.
            for (const TBusProperty& property : bus.Properties)
                if (property.Setter)
                    call(*property.Setter, {path, "org.freedesktop.DBus.Properties", "Set",
                                            {std::string(), property.Name, TAutoValue{}}});
        }
        // Runs while the borrow is still alive, so what is seen here are the answers given during
        // the hold.
        for (const Called& c : called) {
            SCOPED_TRACE(c.node + " " + c.member);
            const auto found = reviewed.find({c.node, c.member});
            ASSERT_NE(found, reviewed.end()) << "not reviewed";
            // A member that ends the procedure must not have answered yet; its reply is checked
            // after the block.
            if (found->second == Rule::EndsProcedure) {
                EXPECT_TRUE(c.replies.empty());
                continue;
            }
            // Has to stop the function on failure, because the next line indexes the reply.
            ASSERT_EQ(c.replies.size(), 1u);
            const TAutoReply& r = c.replies[0];
            const bool refused = r.errorName == BusErrorName(kErrExecution) && r.errorText == refusal;
            // The comparison works both ways: a refused member must give exactly this refusal, and
            // the others may give any reply but this one. SET_, which refuses only some calls,
            // therefore has to be let through with placeholder arguments.
            EXPECT_EQ(refused, found->second == Rule::Refused) << r.errorName << ": " << r.errorText;
        }
    }
    for (const Called& c : called) {
        // By now each call must have exactly one answer, which also catches a member that replied
        // during the hold and then again after it.
        EXPECT_EQ(c.replies.size(), 1u) << c.node << " " << c.member;
        // The check for an empty list is needed because the EXPECT above reports a missing reply
        // without stopping the loop.
        if (reviewed.at({c.node, c.member}) == Rule::EndsProcedure && !c.replies.empty()) {
            EXPECT_TRUE(c.replies[0].Ok()) << c.replies[0].errorName << ": " << c.replies[0].errorText;
        }
    }
    // Each reviewed member was called once.
    EXPECT_EQ(called.size(), reviewed.size());
}

} // namespace
} // namespace zl::test
