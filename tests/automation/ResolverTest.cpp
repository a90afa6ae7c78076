/*
 * Checks how an object path becomes a node of the automation tree plus up to three zero-based
 * indices. Resolve has three outcomes, and the tests keep them apart: a filled reference, an empty
 * result for a path that names no node, and an AbortError for a known node whose index is out of
 * range. The limits come from the channels attached to the server, so each test sets these up
 * before it resolves.
 */
#include "automation/AutoErrors.h"
#include "tests/automation/AutomationFixture.h"
#include "traces/MeasureList.h"
#include "traces/TraceFormat.h"

namespace zl::test {
namespace {

using ResolverTest = AutomationTest;

// Every index is checked on every call, against the channels as they are now.
TEST_F(ResolverTest, IndicesOutOfRangeGiveTheirErrors)
{
    channels->channelCount = 2;
    // Only the first channel gets a second trace. That makes PARameter2 valid under CALCulate1 but
    // an error under CALCulate2, which shows that the limit is taken per channel.
    ASSERT_NE(channels->GetView(0).Measurements().AddMeasurement(1, kFormatLogMag), nullptr); // two traces
    struct Case {
        const char* path;
        int error; // 0: resolves
    };
    // The code depends on what the index counts: 201 for a channel, 202 for a trace, 203 for a
    // marker, 114 for ports and standards. Channel 3 below SERVice gives 114 instead of 201. The
    // fourteen-digit suffix does not fit 32 bits and must be refused, not wrapped into a small
    // valid number.
    const Case cases[] = {
        {"SCPI/CALCulate2/SELected", 0},
        {"SCPI/CALCulate3/SELected", 201}, // three while two are shown
        {"SCPI/CALCulate5", 201},
        {"SCPI/SENSe0/FREQuency", 201},
        {"SCPI/SENSe99999999999999/FREQuency", 201},
        {"SCPI/INITiate3", 201},
        {"SCPI/SOURce3/POWer", 201},
        {"SCPI/DISPlay/WINDow3", 201},
        {"SCPI/SERVice/CHANnel3", 114},
        {"SCPI/SERVice/CHANnel2/TRACe", 0},
        {"SCPI/CALCulate1/PARameter2", 0},
        {"SCPI/CALCulate1/PARameter3", 202},
        {"SCPI/CALCulate2/PARameter2", 202}, // channel 2 has one trace
        {"SCPI/CALCulate1/PARameter9", 202},
        {"SCPI/DISPlay/WINDow1/TRACe3", 202},
        {"SCPI/CALCulate1/SELected/MARKer16", 0}, // the reference marker
        {"SCPI/CALCulate1/SELected/MARKer17", 203},
        {"SCPI/CALCulate1/SELected/MARKer0", 203},
        {"SCPI/CALCulate1/FSIMulator/SENDed/DEEMbed/PORT2", 0},
        {"SCPI/CALCulate1/FSIMulator/SENDed/DEEMbed/PORT3", 114},
        {"SCPI/CALCulate1/FSIMulator/SENDed/PMCircuit/PORT3", 114},
        {"SCPI/CALCulate1/FSIMulator/SENDed/ZCONversion/PORT3/Z0", 114},
        {"SCPI/SOURce1/POWer/PORT3", 114},
        {"SCPI/SENSe1/CORRection/COLLect/CKIT/STAN4", 0},
        {"SCPI/SENSe1/CORRection/COLLect/CKIT/STAN5", 114},
        // Suffixes that are not tested.
        {"SCPI/DISPlay/COLor/TRACe12", 0},
        {"SCPI/SENSe1/CORRection/RECeiver7", 0},
        {"SCPI/SENSe1/CORRection/EXTension/PORT0/INCLude9", 0},
        {"SCPI/STATus/QUEStionable/LIMit/CHANnel9", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        if (c.error == 0) {
            EXPECT_TRUE(server.Resolve(PathOf(c.path)).has_value());
            continue;
        }
        try {
            server.Resolve(PathOf(c.path));
            // Reached only when Resolve did not throw. ADD_FAILURE does not leave the test, so the
            // remaining paths are still tried.
            ADD_FAILURE() << "resolved";
        } catch (const AbortError& e) {
            EXPECT_EQ(e.code(), c.error);
            EXPECT_EQ(e.text(), ScpiErrorText(c.error));
        }
    }
}

TEST_F(ResolverTest, IndicesFillTheirSlotsAndPassToChildren)
{
    // Four channels keep SENSe4, the highest channel suffix in the table, in range.
    channels->channelCount = 4;
    struct Case {
        const char* path;
        const char* interface;
        int channel, item, sub;
    };
    // Path suffixes count from 1, the slots from 0. For SENSe2/.../PORT2/INCLude3 the channel slot
    // gets 1, the item slot 1 and the sub slot 2. COLor/TRACe6 has no channel in its path, so its
    // 5 goes to the item slot and the channel stays 0. The digits of IEEE4882 belong to the name
    // and fill no slot, and the leading zeros of SENSe002 do not count.
    const Case cases[] = {
        {"", "IZL2650", 0, 0, 0},
        {"SCPI", "ISCPI", 0, 0, 0},
        {"SCPI/SENSe/FREQuency", "ISCPI_SENSe_FREQuency", 0, 0, 0}, // no digits: index 1
        {"SCPI/SENSe4/SWEep/POINt", "ISCPI_SENSe_SWEep_POINt", 3, 0, 0},
        {"scpi/calculate3/selected/marker16/bwidth", "ISCPI_CALCulate_SELected_MARKer_BWIDth", 2, 15, 0},
        {"SCPI/CALCulate2/FSIMulator/SENDed/ZCONversion/PORT2/Z0", "ISCPI_CALCulate_FSIMulator_SENDed_ZCONversion_PORT_Z0",
         1, 1, 0},
        {"SCPI/SENSe2/CORRection/EXTension/PORT2/INCLude3", "ISCPI_SENSe_CORRection_EXTension_PORT_INCLude", 1, 1, 2},
        {"SCPI/DISPlay/COLor/TRACe6", "ISCPI_DISPlay_COLor_TRACe", 0, 5, 0},
        {"SCPI/IEEE4882", "ISCPI_IEEE4882", 0, 0, 0},
        {"SCPI/SENSe002/SWEep", "ISCPI_SENSe_SWEep", 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::optional<TNodeRef> ref = server.Resolve(PathOf(c.path));
        // Fatal on purpose: the lines below dereference the result.
        ASSERT_TRUE(ref.has_value());
        EXPECT_EQ(server.Table().At(ref->Node).Interface, c.interface);
        EXPECT_EQ(ref->ChannelIndex, c.channel);
        EXPECT_EQ(ref->ItemIndex, c.item);
        EXPECT_EQ(ref->SubIndex, c.sub);
    }
}

TEST_F(ResolverTest, PathsThatNameNoNodeResolveToNothing)
{
    // Full paths, because some differ above or at the root itself. The others break on a trailing
    // or doubled slash, letters after the digits, a number on a node that takes none, a shortened
    // name, or a child under the wrong parent. Each must give an empty result without throwing,
    // unlike an index out of range.
    for (const char* path : {"/org/zl2650/ApplicationX", "/org/zl2650", "/org/zl2650/Application/", 
                             "/org/zl2650/Application/SCPI/SENSe1x", "/org/zl2650/Application/SCPI/DISPlay2",
                             "/org/zl2650/Application/SCPI/IEEE48821", "/org/zl2650/Application/SCPI/SENS",
                             "/org/zl2650/Application/SCPI//SENSe", "/org/zl2650/Application/SCPI/CALCulate/TRACe",
                             "/org/zl2650/Application/SENSe"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(server.Resolve(path).has_value());
    }
}

TEST_F(ResolverTest, ChannelIndicesNeedTheChannelWindows)
{
    // Detaches the channels from a server that keeps running, so paths without a channel index
    // must still resolve.
    server.SetChannels(nullptr);
    EXPECT_TRUE(server.Resolve(PathOf("SCPI/DISPlay/COLor")).has_value());
    EXPECT_THROW(server.Resolve(PathOf("SCPI/SENSe1/FREQuency")), AbortError);
    // Resolve throws when called directly, but a client's property read has to come back as an
    // error reply with a name and a text.
    ExpectError(Get("SCPI/SENSe1/FREQuency", "STARt"), "org.zl2650.Error.SCPI0", "The channel windows do not exist");
}

} // namespace
} // namespace zl::test
