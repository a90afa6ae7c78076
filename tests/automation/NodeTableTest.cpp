/*
 * Checks the automation node table against a second, hand-written account of the same tree. One
 * part compares the finished table from AutomationTable() with the rows of kTree, with fixed
 * totals and with the parent links; both sides are first turned into lists of child texts so that
 * they compare directly. Another part looks at the bus view of single nodes and pins how getters,
 * setters and extra arguments become properties and methods. The last test builds small faulty
 * tables of its own and expects Link() to throw on each, so it does not depend on the shipped
 * tree.
 */
#include "automation/AutomationTable.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace zl {
namespace {

// The tree as the node list of the product description gives it: path,
// interface, child getters in interface order with their suffix letters,
// the number of leaf members (a getter and its setter counted apart), and
// whether the node is only declared.
struct NodeRow {
    // Keywords joined by colons, starting below SCPI: the root is the empty text, its child is
    // "SCPI", and that node's child CALCulate is plain "CALCulate", not "SCPI:CALCulate". Suffix
    // letters are never part of a path; they stand in the parent's children text.
    const char* path;
    // Below SCPI this is "ISCPI_" followed by the path with underscores for colons, as in
    // "SENSe:SWEep" and "ISCPI_SENSe_SWEep". The root and SCPI itself have names of their own.
    const char* interface;
    // Separated by exactly a comma and one space, because SplitChildren cuts at that pair. The
    // empty text means a node without children.
    const char* children;
    // MMEMory:STORe:SNP:TYPE, for instance, has 4: S1P and S2P, each with a getter and a setter.
    // Child getters are not included; they are counted through the children text.
    int leafMembers;
    // Such a node is missing from the children text of any parent that is handed out. CALCulate
    // does not list TRACe, yet the declared TRACe lists its own declared child DATA.
    bool declaredOnly;
};

// Rows are looked up by path, so their order is free, but the order inside a children text is
// compared. A new node needs a row here, its keyword in the parent's row and new totals below: a
// node with one read-write member under SENSe turns 145 interfaces, 140 links and 513 members into
// 146, 141 and 515.
const NodeRow kTree[] = {
    {"", "IZL2650", "SCPI", 3, false},
    {"SCPI", "ISCPI", "CALCulate(Ch), DISPlay, IEEE4882, INITiate(Ch), MMEMory, SENSe(Ch), SOURce(Ch), SYSTem, TRIGger, STATus, OUTPut, HCOPy, SERVice", 1, false},
    {"CALCulate", "ISCPI_CALCulate", "PARameter(Tr), SELected, FSIMulator", 0, false},
    {"CALCulate:FSIMulator", "ISCPI_CALCulate_FSIMulator", "SENDed", 0, false},
    {"CALCulate:FSIMulator:SENDed", "ISCPI_CALCulate_FSIMulator_SENDed", "DEEMbed, PMCircuit, ZCONversion", 0, false},
    {"CALCulate:FSIMulator:SENDed:DEEMbed", "ISCPI_CALCulate_FSIMulator_SENDed_DEEMbed", "PORT(Pt)", 0, false},
    {"CALCulate:FSIMulator:SENDed:DEEMbed:PORT", "ISCPI_CALCulate_FSIMulator_SENDed_DEEMbed_PORT", "USER", 2, false},
    {"CALCulate:FSIMulator:SENDed:DEEMbed:PORT:USER", "ISCPI_CALCulate_FSIMulator_SENDed_DEEMbed_PORT_USER", "", 2, false},
    {"CALCulate:FSIMulator:SENDed:PMCircuit", "ISCPI_CALCulate_FSIMulator_SENDed_PMCircuit", "PORT(Pt)", 0, false},
    {"CALCulate:FSIMulator:SENDed:PMCircuit:PORT", "ISCPI_CALCulate_FSIMulator_SENDed_PMCircuit_PORT", "USER", 2, false},
    {"CALCulate:FSIMulator:SENDed:PMCircuit:PORT:USER", "ISCPI_CALCulate_FSIMulator_SENDed_PMCircuit_PORT_USER", "", 2, false},
    {"CALCulate:FSIMulator:SENDed:ZCONversion", "ISCPI_CALCulate_FSIMulator_SENDed_ZCONversion", "PORT(Pt)", 2, false},
    {"CALCulate:FSIMulator:SENDed:ZCONversion:PORT", "ISCPI_CALCulate_FSIMulator_SENDed_ZCONversion_PORT", "Z0", 0, false},
    {"CALCulate:FSIMulator:SENDed:ZCONversion:PORT:Z0", "ISCPI_CALCulate_FSIMulator_SENDed_ZCONversion_PORT_Z0", "", 2, false},
    {"CALCulate:PARameter", "ISCPI_CALCulate_PARameter", "", 7, false},
    {"CALCulate:SELected", "ISCPI_CALCulate_SELected", "DATA, LIMit, MARKer(Mk), MATH, MSTatistics, SMOothing, RLIMit, CORRection, FILTer, FUNCtion, TRANsform, CONVersion", 2, false},
    {"CALCulate:SELected:CONVersion", "ISCPI_CALCulate_SELected_CONVersion", "", 4, false},
    {"CALCulate:SELected:CORRection", "ISCPI_CALCulate_SELected_CORRection", "EDELay, OFFSet", 0, false},
    {"CALCulate:SELected:CORRection:EDELay", "ISCPI_CALCulate_SELected_CORRection_EDELay", "", 2, false},
    {"CALCulate:SELected:CORRection:OFFSet", "ISCPI_CALCulate_SELected_CORRection_OFFSet", "", 2, false},
    {"CALCulate:SELected:DATA", "ISCPI_CALCulate_SELected_DATA", "", 4, false},
    {"CALCulate:SELected:FILTer", "ISCPI_CALCulate_SELected_FILTer", "GATE", 0, false},
    {"CALCulate:SELected:FILTer:GATE", "ISCPI_CALCulate_SELected_FILTer_GATE", "TIME", 0, false},
    {"CALCulate:SELected:FILTer:GATE:TIME", "ISCPI_CALCulate_SELected_FILTer_GATE_TIME", "", 14, false},
    {"CALCulate:SELected:FUNCtion", "ISCPI_CALCulate_SELected_FUNCtion", "DOMain", 13, false},
    {"CALCulate:SELected:FUNCtion:DOMain", "ISCPI_CALCulate_SELected_FUNCtion_DOMain", "", 8, false},
    {"CALCulate:SELected:LIMit", "ISCPI_CALCulate_SELected_LIMit", "DISPlay, REPort, OFFSet", 5, false},
    {"CALCulate:SELected:LIMit:DISPlay", "ISCPI_CALCulate_SELected_LIMit_DISPlay", "", 2, false},
    {"CALCulate:SELected:LIMit:OFFSet", "ISCPI_CALCulate_SELected_LIMit_OFFSet", "", 5, false},
    {"CALCulate:SELected:LIMit:REPort", "ISCPI_CALCulate_SELected_LIMit_REPort", "", 3, false},
    {"CALCulate:SELected:MARKer", "ISCPI_CALCulate_SELected_MARKer", "BWIDth, REFerence, FUNCtion", 11, false},
    {"CALCulate:SELected:MARKer:BWIDth", "ISCPI_CALCulate_SELected_MARKer_BWIDth", "", 9, false},
    {"CALCulate:SELected:MARKer:FUNCtion", "ISCPI_CALCulate_SELected_MARKer_FUNCtion", "DOMain", 13, false},
    {"CALCulate:SELected:MARKer:FUNCtion:DOMain", "ISCPI_CALCulate_SELected_MARKer_FUNCtion_DOMain", "", 8, false},
    {"CALCulate:SELected:MARKer:REFerence", "ISCPI_CALCulate_SELected_MARKer_REFerence", "", 2, false},
    {"CALCulate:SELected:MATH", "ISCPI_CALCulate_SELected_MATH", "", 3, false},
    {"CALCulate:SELected:MSTatistics", "ISCPI_CALCulate_SELected_MSTatistics", "DOMain", 3, false},
    {"CALCulate:SELected:MSTatistics:DOMain", "ISCPI_CALCulate_SELected_MSTatistics_DOMain", "MARKer", 2, false},
    {"CALCulate:SELected:MSTatistics:DOMain:MARKer", "ISCPI_CALCulate_SELected_MSTatistics_DOMain_MARKer", "", 4, false},
    {"CALCulate:SELected:RLIMit", "ISCPI_CALCulate_SELected_RLIMit", "DISPlay, REPort", 5, false},
    {"CALCulate:SELected:RLIMit:DISPlay", "ISCPI_CALCulate_SELected_RLIMit_DISPlay", "", 6, false},
    {"CALCulate:SELected:RLIMit:REPort", "ISCPI_CALCulate_SELected_RLIMit_REPort", "", 1, false},
    {"CALCulate:SELected:SMOothing", "ISCPI_CALCulate_SELected_SMOothing", "", 4, false},
    {"CALCulate:SELected:TRANsform", "ISCPI_CALCulate_SELected_TRANsform", "TIME", 0, false},
    {"CALCulate:SELected:TRANsform:TIME", "ISCPI_CALCulate_SELected_TRANsform_TIME", "IMPulse, STEP", 17, false},
    {"CALCulate:SELected:TRANsform:TIME:IMPulse", "ISCPI_CALCulate_SELected_TRANsform_TIME_IMPulse", "", 2, false},
    {"CALCulate:SELected:TRANsform:TIME:STEP", "ISCPI_CALCulate_SELected_TRANsform_TIME_STEP", "", 2, false},
    {"CALCulate:TRACe", "ISCPI_CALCulate_TRACe", "DATA", 0, true},
    {"CALCulate:TRACe:DATA", "ISCPI_CALCulate_TRACe_DATA", "", 4, true},
    {"DISPlay", "ISCPI_DISPlay", "WINDow(Ch), UPDate_, COLor", 8, false},
    {"DISPlay:COLor", "ISCPI_DISPlay_COLor", "TRACe(Tr)", 5, false},
    {"DISPlay:COLor:TRACe", "ISCPI_DISPlay_COLor_TRACe", "", 4, false},
    {"DISPlay:UPDate", "ISCPI_DISPlay_UPDate", "", 1, false},
    {"DISPlay:WINDow", "ISCPI_DISPlay_WINDow", "TRACe(Tr), Y, TITLe, X, ANNotation", 3, false},
    {"DISPlay:WINDow:ANNotation", "ISCPI_DISPlay_WINDow_ANNotation", "MARKer", 0, false},
    {"DISPlay:WINDow:ANNotation:MARKer", "ISCPI_DISPlay_WINDow_ANNotation_MARKer", "ALIGn, SINGle", 0, false},
    {"DISPlay:WINDow:ANNotation:MARKer:ALIGn", "ISCPI_DISPlay_WINDow_ANNotation_MARKer_ALIGn", "", 2, false},
    {"DISPlay:WINDow:ANNotation:MARKer:SINGle", "ISCPI_DISPlay_WINDow_ANNotation_MARKer_SINGle", "", 2, false},
    {"DISPlay:WINDow:TITLe", "ISCPI_DISPlay_WINDow_TITLe", "", 4, false},
    {"DISPlay:WINDow:TRACe", "ISCPI_DISPlay_WINDow_TRACe", "Y, MEMory, ANNotation", 2, false},
    {"DISPlay:WINDow:TRACe:ANNotation", "ISCPI_DISPlay_WINDow_TRACe_ANNotation", "MARKer", 0, false},
    {"DISPlay:WINDow:TRACe:ANNotation:MARKer", "ISCPI_DISPlay_WINDow_TRACe_ANNotation_MARKer", "POSition", 0, false},
    {"DISPlay:WINDow:TRACe:ANNotation:MARKer:POSition", "ISCPI_DISPlay_WINDow_TRACe_ANNotation_MARKer_POSition", "", 4, false},
    {"DISPlay:WINDow:TRACe:MEMory", "ISCPI_DISPlay_WINDow_TRACe_MEMory", "", 2, false},
    {"DISPlay:WINDow:TRACe:Y", "ISCPI_DISPlay_WINDow_TRACe_Y", "SCALe", 0, false},
    {"DISPlay:WINDow:TRACe:Y:SCALe", "ISCPI_DISPlay_WINDow_TRACe_Y_SCALe", "", 7, false},
    {"DISPlay:WINDow:X", "ISCPI_DISPlay_WINDow_X", "", 2, false},
    {"DISPlay:WINDow:Y", "ISCPI_DISPlay_WINDow_Y", "SCALe", 0, false},
    {"DISPlay:WINDow:Y:SCALe", "ISCPI_DISPlay_WINDow_Y_SCALe", "", 2, false},
    {"HCOPy", "ISCPI_HCOPy", "DATE", 6, false},
    {"HCOPy:DATE", "ISCPI_HCOPy_DATE", "", 2, false},
    {"IEEE4882", "ISCPI_IEEE4882", "", 5, false},
    {"INITiate", "ISCPI_INITiate", "", 3, false},
    {"MMEMory", "ISCPI_MMEMory", "LOAD, STORe", 3, false},
    {"MMEMory:LOAD", "ISCPI_MMEMory_LOAD", "CHANnel", 6, false},
    {"MMEMory:LOAD:CHANnel", "ISCPI_MMEMory_LOAD_CHANnel", "", 1, false},
    {"MMEMory:STORe", "ISCPI_MMEMory_STORe", "CHANnel, SNP", 10, false},
    {"MMEMory:STORe:CHANnel", "ISCPI_MMEMory_STORe_CHANnel", "", 2, false},
    {"MMEMory:STORe:SNP", "ISCPI_MMEMory_STORe_SNP", "TYPE", 3, false},
    {"MMEMory:STORe:SNP:TYPE", "ISCPI_MMEMory_STORe_SNP_TYPE", "", 4, false},
    {"OUTPut", "ISCPI_OUTPut", "", 2, false},
    {"SENSe", "ISCPI_SENSe", "AVERage, BANDwidth, CORRection, FREQuency, SEGMent, SWEep, ROSCillator", 0, false},
    {"SENSe:AVERage", "ISCPI_SENSe_AVERage", "", 5, false},
    {"SENSe:BANDwidth", "ISCPI_SENSe_BANDwidth", "", 2, false},
    {"SENSe:CORRection", "ISCPI_SENSe_CORRection", "COLLect, COEFficient, EXTension, IMPedance, RECeiver(Pt)", 4, false},
    {"SENSe:CORRection:COEFficient", "ISCPI_SENSe_CORRection_COEFficient", "METHod", 3, false},
    {"SENSe:CORRection:COEFficient:METHod", "ISCPI_SENSe_CORRection_COEFficient_METHod", "RESPonse", 3, false},
    {"SENSe:CORRection:COEFficient:METHod:RESPonse", "ISCPI_SENSe_CORRection_COEFficient_METHod_RESPonse", "", 3, false},
    {"SENSe:CORRection:COLLect", "ISCPI_SENSe_CORRection_COLLect", "ACQuire, CKIT, METHod, DATA", 2, false},
    {"SENSe:CORRection:COLLect:ACQuire", "ISCPI_SENSe_CORRection_COLLect_ACQuire", "", 5, false},
    {"SENSe:CORRection:COLLect:CKIT", "ISCPI_SENSe_CORRection_COLLect_CKIT", "ORDer, STAN(Std)", 5, false},
    {"SENSe:CORRection:COLLect:CKIT:ORDer", "ISCPI_SENSe_CORRection_COLLect_CKIT_ORDer", "", 8, false},
    {"SENSe:CORRection:COLLect:CKIT:STAN", "ISCPI_SENSe_CORRection_COLLect_CKIT_STAN", "", 28, false},
    {"SENSe:CORRection:COLLect:DATA", "ISCPI_SENSe_CORRection_COLLect_DATA", "THRU", 8, false},
    {"SENSe:CORRection:COLLect:DATA:THRU", "ISCPI_SENSe_CORRection_COLLect_DATA_THRU", "", 4, false},
    {"SENSe:CORRection:COLLect:ECAL", "ISCPI_SENSe_CORRection_COLLect_ECAL", "ORIentation, UTHRu", 7, true},
    {"SENSe:CORRection:COLLect:ECAL:ORIentation", "ISCPI_SENSe_CORRection_COLLect_ECAL_ORIentation", "", 2, true},
    {"SENSe:CORRection:COLLect:ECAL:UTHRu", "ISCPI_SENSe_CORRection_COLLect_ECAL_UTHRu", "", 2, true},
    {"SENSe:CORRection:COLLect:METHod", "ISCPI_SENSe_CORRection_COLLect_METHod", "RESPonse", 4, false},
    {"SENSe:CORRection:COLLect:METHod:RESPonse", "ISCPI_SENSe_CORRection_COLLect_METHod_RESPonse", "", 3, false},
    {"SENSe:CORRection:EXTension", "ISCPI_SENSe_CORRection_EXTension", "PORT(Pt)", 2, false},
    {"SENSe:CORRection:EXTension:PORT", "ISCPI_SENSe_CORRection_EXTension_PORT", "INCLude(Il)", 8, false},
    {"SENSe:CORRection:EXTension:PORT:INCLude", "ISCPI_SENSe_CORRection_EXTension_PORT_INCLude", "", 2, false},
    {"SENSe:CORRection:IMPedance", "ISCPI_SENSe_CORRection_IMPedance", "INPut", 0, false},
    {"SENSe:CORRection:IMPedance:INPut", "ISCPI_SENSe_CORRection_IMPedance_INPut", "", 2, false},
    {"SENSe:CORRection:RECeiver", "ISCPI_SENSe_CORRection_RECeiver", "COLLect", 2, false},
    {"SENSe:CORRection:RECeiver:COLLect", "ISCPI_SENSe_CORRection_RECeiver_COLLect", "", 1, false},
    {"SENSe:FREQuency", "ISCPI_SENSe_FREQuency", "", 11, false},
    {"SENSe:ROSCillator", "ISCPI_SENSe_ROSCillator", "", 2, false},
    {"SENSe:SEGMent", "ISCPI_SENSe_SEGMent", "", 2, false},
    {"SENSe:SWEep", "ISCPI_SENSe_SWEep", "TIME, POINt", 4, false},
    {"SENSe:SWEep:POINt", "ISCPI_SENSe_SWEep_POINt", "", 2, false},
    {"SENSe:SWEep:TIME", "ISCPI_SENSe_SWEep_TIME", "", 0, false},
    {"SERVice", "ISCPI_SERVice", "CHANnel(Ch), PORT, SWEep", 0, false},
    {"SERVice:CHANnel", "ISCPI_SERVice_CHANnel", "TRACe", 2, false},
    {"SERVice:CHANnel:TRACe", "ISCPI_SERVice_CHANnel_TRACe", "", 2, false},
    {"SERVice:PORT", "ISCPI_SERVice_PORT", "", 1, false},
    {"SERVice:SWEep", "ISCPI_SERVice_SWEep", "FREQuency", 1, false},
    {"SERVice:SWEep:FREQuency", "ISCPI_SERVice_SWEep_FREQuency", "", 2, false},
    {"SOURce", "ISCPI_SOURce", "POWer", 0, false},
    {"SOURce:POWer", "ISCPI_SOURce_POWer", "LEVel, PORT(Pt)", 8, false},
    {"SOURce:POWer:LEVel", "ISCPI_SOURce_POWer_LEVel", "IMMediate, SLOPe", 0, false},
    {"SOURce:POWer:LEVel:IMMediate", "ISCPI_SOURce_POWer_LEVel_IMMediate", "", 2, false},
    {"SOURce:POWer:LEVel:SLOPe", "ISCPI_SOURce_POWer_LEVel_SLOPe", "", 2, false},
    {"SOURce:POWer:PORT", "ISCPI_SOURce_POWer_PORT", "CORRection", 0, false},
    {"SOURce:POWer:PORT:CORRection", "ISCPI_SOURce_POWer_PORT_CORRection", "COLLect", 4, false},
    {"SOURce:POWer:PORT:CORRection:COLLect", "ISCPI_SOURce_POWer_PORT_CORRection_COLLect", "", 1, false},
    {"STATus", "ISCPI_STATus", "OPERation, QUEStionable", 1, false},
    {"STATus:OPERation", "ISCPI_STATus_OPERation", "", 8, false},
    {"STATus:QUEStionable", "ISCPI_STATus_QUEStionable", "LIMit, RLIMit", 8, false},
    {"STATus:QUEStionable:LIMit", "ISCPI_STATus_QUEStionable_LIMit", "CHANnel(Ch)", 8, false},
    {"STATus:QUEStionable:LIMit:CHANnel", "ISCPI_STATus_QUEStionable_LIMit_CHANnel", "", 8, false},
    {"STATus:QUEStionable:RLIMit", "ISCPI_STATus_QUEStionable_RLIMit", "CHANnel(Ch)", 8, false},
    {"STATus:QUEStionable:RLIMit:CHANnel", "ISCPI_STATus_QUEStionable_RLIMit_CHANnel", "", 8, false},
    {"SYSTem", "ISCPI_SYSTem", "BEEPer, CORRection", 8, false},
    {"SYSTem:BEEPer", "ISCPI_SYSTem_BEEPer", "COMPlete, WARNing", 0, false},
    {"SYSTem:BEEPer:COMPlete", "ISCPI_SYSTem_BEEPer_COMPlete", "", 3, false},
    {"SYSTem:BEEPer:WARNing", "ISCPI_SYSTem_BEEPer_WARNing", "", 3, false},
    {"SYSTem:COMMunicate", "ISCPI_SYSTem_COMMunicate", "ECAL", 0, true},
    {"SYSTem:COMMunicate:ECAL", "ISCPI_SYSTem_COMMunicate_ECAL", "TEMPerature", 3, true},
    {"SYSTem:COMMunicate:ECAL:TEMPerature", "ISCPI_SYSTem_COMMunicate_ECAL_TEMPerature", "", 1, true},
    {"SYSTem:CORRection", "ISCPI_SYSTem_CORRection", "", 2, false},
    {"SYSTem:TEMPerature", "ISCPI_SYSTem_TEMPerature", "", 1, true},
    {"TRIGger", "ISCPI_TRIGger", "SEQuence", 0, false},
    {"TRIGger:SEQuence", "ISCPI_TRIGger_SEQuence", "", 4, false},
};

// "A(Ch), B" as written in the rows; the library names DISPlay's getter
// UPDate_, its node keyword is UPDate.
std::vector<std::string> ChildTexts(const TNodeDef& node)
{
    // Kept in the order of node.Children, since the caller compares the lists element by element
    // and a swapped pair of children counts as a difference.
    std::vector<std::string> texts;
    for (const TChildLink& link : node.Children) {
        std::string text = link.Keyword;
        if (link.Keyword == "UPDate")
            text += "_";
        // A link without a suffix rule gets no parentheses at all, so "POWer" stays bare while
        // "PORT" with the port suffix becomes "PORT(Pt)". The letters come after any underscore
        // added above.
        if (link.Suffix != TSuffixRule::None)
            text += "(" + std::string(SuffixName(link.Suffix)) + ")";
        texts.push_back(text);
    }
    return texts;
}

// Turns a row's children text into the form ChildTexts gives. An empty text never enters the loop
// and yields an empty list, which equals that of a node without children. "LOAD, STORe" gives
// "LOAD" from the comma at 4, continues at 6, finds no further comma and takes "STORe" as the last
// part.
std::vector<std::string> SplitChildren(const std::string& text)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start < text.size()) {
        size_t comma = text.find(", ", start);
        // Without a further comma the count is npos minus start, far more than is left; substr
        // cuts it down to the end of the text, so the last part needs no case of its own.
        parts.push_back(text.substr(start, comma - start));
        // The end has to be tested first: npos + 2 wraps round to 1, which would send the loop
        // back near the start of the text and keep it from ending.
        start = comma == std::string::npos ? text.size() : comma + 2;
    }
    return parts;
}

// Compares in both directions. Each row must be found in the table, and the equal sizes then leave
// no room for a node that the list lacks, because no two rows share a path.
TEST(NodeTable, HoldsEveryNodeOfTheTreeWithItsChildrenAndMemberCount)
{
    const TNodeTable& table = AutomationTable();
    ASSERT_EQ(table.Nodes().size(), std::size(kTree));
    for (const NodeRow& row : kTree) {
        SCOPED_TRACE(row.path);
        const int index = table.Find(row.path);
        // A missing node gives a negative index, which must not reach At(), so the test stops
        // here. The comparisons below only record a failure and let the remaining fields and rows
        // be checked.
        ASSERT_GE(index, 0);
        const TNodeDef& node = table.At(index);
        EXPECT_EQ(node.Interface, row.interface);
        // Covers keyword, suffix letters and order at once; a child that lost its suffix rule
        // shows up as "PORT" against "PORT(Pt)".
        EXPECT_EQ(ChildTexts(node), SplitChildren(row.children));
        EXPECT_EQ(static_cast<int>(node.Members.size()), row.leafMembers);
        EXPECT_EQ(node.DeclaredOnly, row.declaredOnly);
    }
}

// The totals are written as numbers rather than summed from kTree, so an edit that changes the
// table and its row in the same way still has to be confirmed here.
TEST(NodeTable, Totals)
{
    int interfaces = 0, declared = 0, links = 0, members = 0;
    for (const TNodeDef& node : AutomationTable().Nodes()) {
        ++interfaces;
        // The flag adds 1 when set and 0 otherwise.
        declared += node.DeclaredOnly;
        links += static_cast<int>(node.Children.size());
        members += static_cast<int>(node.Members.size());
    }
    // Counted from the node list: 136 interfaces handed out and 9 declared,
    // 140 child getters, 513 leaf members.
    EXPECT_EQ(interfaces, 145);
    // These are the CALCulate:TRACe pair, the three ECAL nodes below SENSe:CORRection:COLLect, the
    // three from SYSTem:COMMunicate down, and SYSTem:TEMPerature.
    EXPECT_EQ(declared, 9);
    // Follows from the node count when each child is linked once: 145 less the root, less the 4
    // declared nodes that hang below nothing (CALCulate:TRACe, SENSe:CORRection:COLLect:ECAL,
    // SYSTem:COMMunicate and SYSTem:TEMPerature), leaves 140.
    EXPECT_EQ(links, 140);
    EXPECT_EQ(members, 513);
}

// Only a declared node may lack a parent, and one that has a parent is still checked:
// CALCulate:TRACe is skipped, while CALCulate:TRACe:DATA goes through the checks below.
TEST(NodeTable, EveryNodeButTheRootAndTheDeclaredOnesHasOneParent)
{
    const TNodeTable& table = AutomationTable();
    for (const TNodeDef& node : table.Nodes()) {
        SCOPED_TRACE(node.Interface);
        if (node.Path.empty() || (node.DeclaredOnly && node.Parent < 0))
            continue;
        // A negative Parent means none, and it must not be used as an index in the next step, so
        // this check ends the test.
        ASSERT_GE(node.Parent, 0);
        const TNodeDef& parent = table.At(node.Parent);
        // Handed-out and declared nodes never mix along a link. A declared node below a handed-out
        // one would be reachable by clients, and a handed-out node below a declared one could not
        // be reached.
        EXPECT_EQ(parent.DeclaredOnly, node.DeclaredOnly);
    }
}

// Finds a property in the bus view of one node, or gives null when the node has none of that name;
// the tests use the null to show that a member is not a property. The path must name an existing
// node, because the result of Find goes to Bus untested. The pointer leads into the shared table,
// so the caller does not own it.
const TBusProperty* Property(const char* path, const char* name)
{
    const TNodeTable& table = AutomationTable();
    return table.Bus(table.Find(path)).FindProperty(name);
}
// The counterpart of Property for methods, with the same null result and the same need for an
// existing path. A name is normally looked up with both, once to find it and once to show that it
// is absent from the other kind.
const TBusMethod* Method(const char* path, const char* name)
{
    const TNodeTable& table = AutomationTable();
    return table.Bus(table.Find(path)).FindMethod(name);
}

// Pins the rules by which the members of a node turn into bus members, one node for each rule.
// Lookups are asserted non-null before they are followed. The closing check on letter case
// compares pointers, so both spellings must reach the same entry; it means something only because
// "STARt" was already shown to exist, as two nulls would be equal too.
TEST(NodeTable, BusViewMapsPropertiesSettersAndArguments)
{
    // Get and put: a read-write property; get only: read-only.
    ASSERT_NE(Property("SENSe:FREQuency", "STARt"), nullptr);
    EXPECT_NE(Property("SENSe:FREQuency", "STARt")->Setter, nullptr);
    ASSERT_NE(Property("SENSe:FREQuency", "DATA"), nullptr);
    // A null Setter is what marks the property as read-only; the property itself is still there.
    EXPECT_EQ(Property("SENSe:FREQuency", "DATA")->Setter, nullptr);
    // A member that became a property is not offered a second time as a method.
    EXPECT_EQ(Method("SENSe:FREQuency", "STARt"), nullptr);

    // A setter without a getter: a method of its name taking the value.
    const TBusMethod* set = Method("CALCulate:SELected:MARKer", "SET_");
    ASSERT_NE(set, nullptr);
    // Has to hold before In[0] is read. The single argument is the value to set.
    ASSERT_EQ(set->In.size(), 1u);
    EXPECT_EQ(set->In[0].Type, TAutoType::Text);
    EXPECT_FALSE(set->HasResult);
    // With no getter there is nothing to read, so the member is left out of the properties
    // altogether.
    EXPECT_EQ(Property("CALCulate:SELected:MARKer", "SET_"), nullptr);

    // Extra arguments: get_X(args) and put_X(args, value).
    const TBusMethod* get = Method("SENSe:CORRection:COEFficient", "get_DATA");
    ASSERT_NE(get, nullptr);
    // Three arguments select the data and the result carries it. The setter below takes the same
    // three followed by the value, which makes 4.
    EXPECT_EQ(get->In.size(), 3u);
    EXPECT_TRUE(get->HasResult);
    EXPECT_EQ(get->Result, TAutoType::Numbers);
    const TBusMethod* put = Method("SENSe:CORRection:COEFficient", "put_DATA");
    ASSERT_NE(put, nullptr);
    EXPECT_EQ(put->In.size(), 4u);
    // A D-Bus property cannot take arguments, so a getter and setter with extra arguments appear
    // only as the get_ and put_ pair.
    EXPECT_EQ(Property("SENSe:CORRection:COEFficient", "DATA"), nullptr);
    // A setter with arguments and no getter keeps its own name.
    const TBusMethod* kit = Method("MMEMory:LOAD", "CKIT");
    ASSERT_NE(kit, nullptr);
    // The kit number and then the file name, which is the value. No put_ is added to the name,
    // since there is no getter to tell it from.
    EXPECT_EQ(kit->In.size(), 2u);

    // Names in any letter case.
    EXPECT_EQ(Property("SENSe:FREQuency", "start"), Property("SENSe:FREQuency", "STARt"));
}

// Each case holds one contradiction in an otherwise minimal table. Only the exception type is
// checked, not its message, so a second mistake in a case could make it pass for the wrong reason.
TEST(NodeTable, LinkRefusesATableThatContradictsItself)
{
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing; a case that
        // needed a capture would not convert to it.
        void (*build)(TNodeTable&);
    };
    const Case cases[] = {
        {"child without node", [](TNodeTable& t) { t.Node("").Child("SCPI"); }},
        {"node never reached",
         [](TNodeTable& t) {
             // SCPI is properly linked here, which leaves SENSe as the only node that no Child
             // call leads to.
             t.Node("").Child("SCPI");
             t.Node("SCPI");
             t.Node("SENSe");
         }},
        {"child named twice in any case",
         [](TNodeTable& t) {
             // The spellings differ only in case, so this throws only if keywords are compared
             // without regard to case, the way bus names are looked up.
             t.Node("").Child("SCPI").Child("scpi");
             t.Node("SCPI");
         }},
        {"two bus members of one name",
         [](TNodeTable& t) { t.Node("").Get("NAME", TAutoType::Text).Method("name"); }},
        {"a name the bus refuses", [](TNodeTable& t) { t.Node("").Method("A-B"); }},
        {"an interface beside the tree with a child",
         [](TNodeTable& t) {
             // The root is there so that the table has a tree for the interface to stand beside;
             // the fault is the child given to the interface.
             t.Node("");
             t.DeclaredInterface("IObserver").Child("SCPI");
         }},
        {"an interface beside the tree named as a node",
         [](TNodeTable& t) {
             // The clash is with the root just added: IZL2650 is the interface name that belongs
             // to the empty path, although the case never spells that out.
             t.Node("");
             t.DeclaredInterface("IZL2650");
         }},
        {"an interface beside the tree listed twice",
         [](TNodeTable& t) {
             t.Node("");
             t.DeclaredInterface("IObserver");
             t.DeclaredInterface("IObserver");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh table for each case, so nothing built for one contradiction is left over when
        // the next is linked.
        TNodeTable table;
        // Stands outside EXPECT_THROW on purpose: the calls that build the table must accept the
        // contradiction, and it is Link() that has to find it. An exception thrown here would fail
        // the test.
        c.build(table);
        // Types derived from std::logic_error pass as well; another exception, or none, is a
        // failure, and the loop still goes on to the next case.
        EXPECT_THROW(table.Link(), std::logic_error);
    }
}

} // namespace
} // namespace zl
