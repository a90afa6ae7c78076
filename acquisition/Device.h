#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace zl {

class IRegistry;
class UiServices;

// One analyzer model the program can drive: its USB identities in the
// loader stage (after power-up) and in the application stage (after the
// boot image was uploaded), and its boot image.
struct DeviceModel {
    uint16_t LoaderVendorId;
    uint16_t LoaderProductId;
    uint16_t LoaderRelease;
    uint16_t AppVendorId;
    uint16_t AppProductId;
    uint16_t AppRelease;
    const char* FirmwareResource; // 8051 firmware resource, "" when none
    const char* DspResource;      // the DSP boot image resource
    uint8_t DspKind;
};

// The table of models; the program knows one, the ZL2650 (index 0).
extern const std::span<const DeviceModel> DeviceModels;

// The device model and identity: which model is driven, the fields copied
// from it, the demo flag and the identity texts.
class TDevice {
public:
    // Model 0 applied. `registry` and `ui` serve SetModel only and may be null.
    explicit TDevice(bool demoMode, IRegistry* registry = nullptr, UiServices* ui = nullptr,
                     std::span<const DeviceModel> models = DeviceModels);

    int8_t ModelIndex = 0;
    bool DemoMode = false; // the whole link runs on the emulation
    std::string FirmwareResource;
    std::string DspResource;
    uint8_t DspKind = 0;
    bool RestartRequired = false; // SetModel changed the model
    int32_t OutPacketSize = 32;   // command record, bytes
    int32_t InPacketSize = 32;    // reply record, bytes
    int32_t ReferenceReceiver = 2;
    int32_t ReflectionReceiver = 0;
    int32_t TransmissionReceiver = 1;

    int ModelCount() const { return static_cast<int>(models_.size()); }
    // The ids of model `index`; 0 for an index outside the table.
    uint16_t GetLoaderVendorId(int index) const;
    uint16_t GetLoaderProductId(int index) const;
    uint16_t GetLoaderRelease(int index) const;
    uint16_t GetAppVendorId(int index) const;
    uint16_t GetAppProductId(int index) const;
    uint16_t GetAppRelease(int index) const;

    // Copies the current model's resources and DSP kind; sets the record
    // sizes and receiver indices.
    void ApplyModel();
    // Switches to model `index` (called by the device search when another
    // model is attached): stores it in the registry value "Model", tells the
    // user to restart and sets RestartRequired. Same index, or one outside
    // the table: nothing.
    void SetModel(int8_t index);

    // True for the three receivers (0, 1, 2) of model 0.
    bool HasReceiver(int receiver) const;

    // Identity texts; all but the manufacturer are empty for a model other than 0.
    std::string GetManufacturer() const;
    std::string GetModelName() const;
    std::string GetDescription() const;
    std::string GetProductName() const;
    std::string GetSoftwareVersion() const;
    std::string GetHardwareRevision() const;
    // The main window's caption: the description, marked in demo mode.
    std::string GetCaption() const;
    // The instrument's serial number as eight digits ("00000000" for a
    // model other than 0).
    std::string SerialNumberText(uint32_t serialNumber) const;
    // The reply to an identification query: firm, model, serial number,
    // software version with hardware revision.
    std::string GetIdentification(uint32_t serialNumber) const;

private:
    const DeviceModel* Model(int index) const;

    std::span<const DeviceModel> models_;
    IRegistry* registry_;
    UiServices* ui_;
};

// The application's device; set by start-up, not owned.
extern TDevice* Device;

} // namespace zl
