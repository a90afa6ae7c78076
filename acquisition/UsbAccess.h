#pragma once

#include "acquisition/UsbBackend.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// The instrument functions the link uses, over the backend in use. Each
// reports failure by its result and never throws; without a backend every
// call fails.
namespace zl {

inline constexpr std::string_view kDeviceNamePrefix = "Ezusb-";

// n of "Ezusb-<n>" (0..9); none for any other name.
std::optional<int> ParseDeviceNumber(const std::string& deviceName);

// Opens the instrument named "Ezusb-<n>".
bool UsbOpen(UsbHandle& handle, const std::string& deviceName);
// Closes and invalidates the handle; an invalid handle is left alone.
void UsbClose(UsbHandle& handle);
// The driver answers with a version other than 0.0 and a running frame counter.
bool UsbIsAlive(UsbHandle handle);
bool UsbGetDeviceDescriptor(UsbHandle handle, std::array<uint8_t, 18>& descriptor);
// idVendor, idProduct and bcdDevice of the device descriptor.
bool UsbReadIds(UsbHandle handle, UsbIds& ids);
// Pipe 1.
bool UsbBulkWrite(UsbHandle handle, std::span<const uint8_t> data);
// Pipe 0, at most buffer.size() bytes.
bool UsbBulkRead(UsbHandle handle, std::span<uint8_t> buffer, size_t& bytesRead);
// `transferred` may be null.
bool UsbVendorRequest(UsbHandle handle, uint8_t request, uint16_t value, size_t* transferred,
                      std::span<uint8_t> data, UsbDirection direction, uint16_t index);
// Pending transfers of the pipe, on any handle of the device, return with failure.
void UsbAbortPipe(UsbHandle handle, int pipe);

bool IsDriverVersionPresent(const UsbDriverVersion& version);
UsbIds IdsFromDescriptor(const std::array<uint8_t, 18>& descriptor);
// A vendor-specific device's descriptor carrying `ids` (for stand-in devices).
std::array<uint8_t, 18> MakeDeviceDescriptor(const UsbIds& ids);

} // namespace zl
