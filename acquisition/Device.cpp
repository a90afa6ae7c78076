/*
 * Describes the connected instrument: a table of known models, and a TDevice whose answers mostly
 * follow from ModelIndex. The constructor applies the current model quietly, while SetModel
 * switches to another one, records it in the registry, informs the user and asks for a restart.
 * Lookups go through Model, which returns null for an index outside the table.
 */
#include "acquisition/Device.h"

#include "display/LangModule.h"
#include "model/ReceiverIndices.h"
#include "platform/Registry.h"
#include "platform/UiServices.h"

#include <stdexcept>
#include <string>

namespace zl {

namespace {

// The instrument's USB identity (the same in both stages). These are our
// configuration values; the release numbers tell the stages apart.
constexpr uint16_t kVendorId = 0x1209;
constexpr uint16_t kProductId = 0x2650;

// A model's place in this table is its ModelIndex. The names and ranges below, like the command
// builder, test for index 0, so the first row must keep its place.
constexpr DeviceModel kModels[] = {
    {kVendorId, kProductId, 0x0100, kVendorId, kProductId, 0x0101, "", "DSPFirmwareZL2650", 1},
};

} // namespace

const std::span<const DeviceModel> DeviceModels(kModels);

// Can be null, and callers allow for that: the boot upload then acts as for a real instrument, and
// the command builder as for model 0.
TDevice* Device = nullptr;

TDevice::TDevice(bool demoMode, IRegistry* registry, UiServices* ui, std::span<const DeviceModel> models)
    : DemoMode(demoMode), models_(models), registry_(registry), ui_(ui)
{
    ApplyModel();
}

const DeviceModel* TDevice::Model(int index) const
{
    return index >= 0 && index < ModelCount() ? &models_[static_cast<size_t>(index)] : nullptr;
}

// This and the five getters below return 0 for an unknown index, because Model gives null there.
uint16_t TDevice::GetLoaderVendorId(int index) const { return Model(index) ? Model(index)->LoaderVendorId : 0; }
uint16_t TDevice::GetLoaderProductId(int index) const { return Model(index) ? Model(index)->LoaderProductId : 0; }
uint16_t TDevice::GetLoaderRelease(int index) const { return Model(index) ? Model(index)->LoaderRelease : 0; }
uint16_t TDevice::GetAppVendorId(int index) const { return Model(index) ? Model(index)->AppVendorId : 0; }
uint16_t TDevice::GetAppProductId(int index) const { return Model(index) ? Model(index)->AppProductId : 0; }
uint16_t TDevice::GetAppRelease(int index) const { return Model(index) ? Model(index)->AppRelease : 0; }

void TDevice::ApplyModel()
{
    // With an index outside the table the resource names and DSP kind keep their earlier values,
    // but the settings below are still assigned.
    if (const DeviceModel* model = Model(ModelIndex)) {
        FirmwareResource = model->FirmwareResource;
        DspResource = model->DspResource;
        DspKind = model->DspKind;
    }
    // One packet carries one command or reply record, so both sizes must match kRecordSize.
    OutPacketSize = 32;
    InPacketSize = 32;
    ReferenceReceiver = kReferenceReceiver;
    ReflectionReceiver = kReflectionReceiver;
    TransmissionReceiver = kTransmissionReceiver;
}

void TDevice::SetModel(int8_t index)
{
    // Finding the current model again, or an unknown one, changes nothing and asks for no restart.
    if (index == ModelIndex || !Model(index))
        return;
    // Must precede ApplyModel, which reads ModelIndex.
    ModelIndex = index;
    ApplyModel();
    if (registry_) {
        try {
            // std::to_string promotes the int8_t to int, so the value is stored as digits and not
            // as a character.
            registry_->WriteString(RegistryHive::CurrentUser, TLangModule::RegistryKey(), "Model",
                                   std::to_string(index));
        } catch (const std::exception&) {
            // The value only records what was found; the restart matters.
        }
    }
    if (ui_)
        ui_->Inform(UseEnglishTexts()
                        ? "New network analyzer hardware detected. Programm reconfigurated.\n Restart the programm."
                        : "Обнаружено новое оборудование. Автоконфигурация программы завершена.\n Запустите "
                          "программу заново.");
    // Set even when there is no user interface to show the message or the registry write failed.
    RestartRequired = true;
}

bool TDevice::HasReceiver(int receiver) const { return ModelIndex == 0 && receiver >= 0 && receiver <= 2; }

std::string TDevice::GetManufacturer() const { return "TESSARO"; }

std::string TDevice::GetModelName() const { return ModelIndex == 0 ? "QUORIX ZL2650/1" : ""; }

std::string TDevice::GetDescription() const
{
    return ModelIndex == 0 ? " TESSARO  QUORIX ZL2650 Network Analyzer  0.3-1300 MHz" : "";
}

std::string TDevice::GetProductName() const { return ModelIndex == 0 ? "QUORIX ZL2650 Network Analyzer" : ""; }
std::string TDevice::GetSoftwareVersion() const { return ModelIndex == 0 ? "0.7.5" : ""; }
std::string TDevice::GetHardwareRevision() const { return ModelIndex == 0 ? "1.0" : ""; }

std::string TDevice::GetCaption() const
{
    std::string caption = GetDescription();
    if (DemoMode)
        caption += UseEnglishTexts() ? " (Demo Mode)" : " (Демо режим)";
    return caption;
}

std::string TDevice::SerialNumberText(uint32_t serialNumber) const
{
    std::string digits = ModelIndex == 0 ? std::to_string(serialNumber) : "0";
    // Pads to eight characters, so 1234 becomes "00001234"; longer numbers are kept whole. A model
    // other than 0 gives eight zeros.
    if (digits.size() < 8)
        digits.insert(0, 8 - digits.size(), '0');
    return digits;
}

// Four fields separated by commas, the last joining software version and hardware revision as
// "0.7.5/1.0". For a model other than 0 the empty texts still leave the separators, so the fields
// keep their positions.
std::string TDevice::GetIdentification(uint32_t serialNumber) const
{
    return "Tessaro, " + GetModelName() + ", " + SerialNumberText(serialNumber) + ", " + GetSoftwareVersion() + "/ " +
           GetHardwareRevision();
}

} // namespace zl
