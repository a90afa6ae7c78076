/*
 * Checks how a device object takes its settings from a table of models and what happens when the
 * model changes. Each test builds its own device, which starts on row 0, and compares its public
 * fields and texts with fixed values. The tests that call SetModel also pass a registry and a fake
 * UI, then look at three effects together: the device's fields, the stored "Model" value and the
 * messages shown. Two of them pass a two-row table of their own, because the default table has one
 * row and so offers nothing to switch to.
 */
#include "acquisition/Device.h"

#include "display/LangModule.h"
#include "model/IniRegistry.h"
#include "platform/FakeUiServices.h"
#include "tests/support/ScopedLanguage.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

namespace zl {
namespace {

using test::ScopedLanguage;

TEST(Device, ModelZeroIsAppliedAtCreation)
{
    TDevice device(false);
    EXPECT_EQ(device.ModelIndex, 0);
    EXPECT_EQ(device.ModelCount(), 1);
    EXPECT_EQ(device.DspResource, "DSPFirmwareZL2650");
    EXPECT_EQ(device.FirmwareResource, "");
    EXPECT_EQ(device.DspKind, 1);
    EXPECT_EQ(device.OutPacketSize, 32);
    EXPECT_EQ(device.InPacketSize, 32);
    EXPECT_EQ(device.ReferenceReceiver, 2);
    EXPECT_EQ(device.ReflectionReceiver, 0);
    EXPECT_EQ(device.TransmissionReceiver, 1);
    EXPECT_FALSE(device.RestartRequired);
    EXPECT_FALSE(device.DemoMode);
    EXPECT_TRUE(TDevice(true).DemoMode);

    EXPECT_EQ(device.GetLoaderRelease(0), 0x0100);
    EXPECT_EQ(device.GetAppRelease(0), 0x0101);
    EXPECT_EQ(device.GetLoaderVendorId(0), device.GetAppVendorId(0));
    EXPECT_EQ(device.GetLoaderProductId(0), device.GetAppProductId(0));
    // An index outside the table yields 0, so the two equalities above would also hold for a row
    // that was not found; a nonzero id rules that out.
    EXPECT_NE(device.GetAppVendorId(0), 0);
    EXPECT_EQ(device.GetAppVendorId(1), 0); // outside the table
    EXPECT_EQ(device.GetLoaderRelease(-1), 0);
}

TEST(Device, IdentityTexts)
{
    TDevice device(false);
    // The serial number is padded with zeros to eight digits: 12345 becomes 00012345.
    EXPECT_EQ(device.GetIdentification(12345), "Tessaro, QUORIX ZL2650/1, 00012345, 0.7.5/ 1.0");
    EXPECT_EQ(device.GetIdentification(0), "Tessaro, QUORIX ZL2650/1, 00000000, 0.7.5/ 1.0");
    // Eight digits is a minimum width: the largest 32-bit value keeps all ten of its digits.
    EXPECT_EQ(device.SerialNumberText(4294967295u), "4294967295");
    EXPECT_EQ(device.GetManufacturer(), "TESSARO");
    EXPECT_EQ(device.GetModelName(), "QUORIX ZL2650/1");
    EXPECT_EQ(device.GetDescription(), " TESSARO  QUORIX ZL2650 Network Analyzer  0.3-1300 MHz");
    EXPECT_EQ(device.GetProductName(), "QUORIX ZL2650 Network Analyzer");
    EXPECT_EQ(device.GetSoftwareVersion(), "0.7.5");
    EXPECT_EQ(device.GetHardwareRevision(), "1.0");
    EXPECT_EQ(device.GetCaption(), device.GetDescription());
}

TEST(Device, DemoCaptionIsMarkedInTheInterfaceLanguage)
{
    TDevice device(true);
    {
        // The inner block ends the English scope before the Russian one starts. One device gives
        // both captions, so the suffix follows the language at the time of the call, not at
        // construction.
        ScopedLanguage english(true);
        EXPECT_EQ(device.GetCaption(), " TESSARO  QUORIX ZL2650 Network Analyzer  0.3-1300 MHz (Demo Mode)");
    }
    ScopedLanguage russian(false);
    EXPECT_EQ(device.GetCaption(), " TESSARO  QUORIX ZL2650 Network Analyzer  0.3-1300 MHz (Демо режим)");
    EXPECT_EQ(device.GetModelName(), "QUORIX ZL2650/1"); // identity texts are the same in both
}

TEST(Device, HasTheThreeReceivers)
{
    TDevice device(false);
    const struct {
        int receiver;
        bool has;
    } cases[] = {{-1, false}, {0, true}, {1, true}, {2, true}, {3, false}};
    for (const auto& c : cases)
        EXPECT_EQ(device.HasReceiver(c.receiver), c.has) << c.receiver;
}

TEST(Device, SameModelChangesNothing)
{
    // Locals are destroyed in reverse order, so the device goes before the registry and UI it
    // points to, and the home goes last.
    test::FreshHome home;
    IniRegistry registry;
    FakeUiServices ui;
    TDevice device(false, &registry, &ui);
    device.SetModel(0);
    device.SetModel(1); // outside the one-model table
    device.SetModel(-1);
    EXPECT_EQ(device.ModelIndex, 0);
    EXPECT_FALSE(device.RestartRequired);
    EXPECT_TRUE(ui.shown.empty());
    // A false result means no value is stored: neither the repeated index 0 nor the two rejected
    // ones were written.
    EXPECT_FALSE(registry.ReadString(RegistryHive::CurrentUser, TLangModule::RegistryKey(), "Model"));
}

TEST(Device, AnotherModelIsRecordedAndAsksForARestart)
{
    test::FreshHome home;
    // The rows differ in every column, so a field left over from row 0 would show. The last three
    // columns end up in FirmwareResource, DspResource and DspKind.
    const DeviceModel models[] = {
        {1, 2, 0x0100, 1, 2, 0x0101, "", "DspA", 1},
        {3, 4, 0x0200, 3, 5, 0x0201, "fx2", "DspB", 7},
    };
    IniRegistry registry;
    FakeUiServices ui;
    ScopedLanguage english(true);
    TDevice device(false, &registry, &ui, models);
    EXPECT_EQ(device.DspResource, "DspA");

    device.SetModel(1);
    EXPECT_EQ(device.ModelIndex, 1);
    EXPECT_EQ(device.DspResource, "DspB");
    EXPECT_EQ(device.FirmwareResource, "fx2");
    EXPECT_EQ(device.DspKind, 7);
    EXPECT_TRUE(device.RestartRequired);
    EXPECT_EQ(registry.ReadString(RegistryHive::CurrentUser, TLangModule::RegistryKey(), "Model"), "1");
    // ASSERT leaves the test here if the count is wrong, so shown[0] is not read from an empty
    // list.
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, "New network analyzer hardware detected. Programm reconfigurated.\n Restart the programm.");

    // Other models have no identity texts and no receivers.
    EXPECT_EQ(device.GetModelName(), "");
    EXPECT_FALSE(device.HasReceiver(0));
    // The serial number passed in is dropped as well: 12345 comes out as eight zeros, while the
    // separators stay.
    EXPECT_EQ(device.GetIdentification(12345), "Tessaro, , 00000000, / ");

    // The stored value is not applied at the next start.
    TDevice next(false, &registry, &ui, models);
    EXPECT_EQ(next.ModelIndex, 0);
}

TEST(Device, RegistryFailureStillAsksForTheRestart)
{
    test::FreshHome home;
    const DeviceModel models[] = {
        {1, 2, 0x0100, 1, 2, 0x0101, "", "DspA", 1},
        {3, 4, 0x0200, 3, 5, 0x0201, "", "DspB", 1},
    };
    // Directories cannot be created under /proc, so storing the model fails here.
    IniRegistry registry("/proc/no-such-dir/machine.ini", "/proc/no-such-dir/user.ini");
    FakeUiServices ui;
    ScopedLanguage russian(false);
    TDevice device(false, &registry, &ui, models);
    device.SetModel(1);
    EXPECT_TRUE(device.RestartRequired);
    // Exactly one message: the failed write neither suppresses the restart request nor adds a
    // message of its own.
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text,
              "Обнаружено новое оборудование. Автоконфигурация программы завершена.\n Запустите программу заново.");
}

} // namespace
} // namespace zl
