#pragma once

#include "acquisition/UsbBackend.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The DSP boot image that turns an instrument in its loader stage into the
// measuring instrument. We pass its bytes on without interpreting them.
namespace zl {

inline constexpr std::string_view kBootImageFileName = "blackfin.ldr";
// The upload's 16-bit chunk offset addresses 64 KiB of image; the file holds
// that many "0xAB" CR LF lines and may end on a blank line.
inline constexpr size_t kBootImageMaxBytes = 65536;
inline constexpr size_t kBootFileMaxBytes = kBootImageMaxBytes * 6 + 2;
inline constexpr size_t kBootChunkBytes = 1024;
inline constexpr uint8_t kRequestBootChunk = 8;
inline constexpr uint8_t kRequestBootStart = 10;

// The first bytes of the stand-in image the program carries instead of the
// instrument's own DSP program.
inline constexpr std::string_view kPlaceholderMagic = "ZL2650-PLACEHOLDER-BOOT-IMAGE";

// One byte a line, "0x" and two hexadecimal digits; a line that does not
// match repeats the byte before it (0 at the start).
std::vector<uint8_t> ParseBootImageText(std::string_view text);

bool IsPlaceholderImage(std::span<const uint8_t> image);

struct TBootImage {
    std::vector<uint8_t> Bytes;
    bool FromFile = false; // "blackfin.ldr" beside the program
    bool Placeholder = false;
    std::string Problem;   // why the image cannot be used; empty when it can
};

// "blackfin.ldr" in `programFolder` when it exists, else the resource.
TBootImage ReadBootImage(std::string_view resourceName, const std::string& programFolder);

// The loader-stage upload: the image in chunks of at most 1024 bytes (vendor
// request 8, offset as value, length as index), then the start request 10
// unless the image came from the file. A real device never gets the stand-in
// image. Returns whether every request succeeded; `status` says why not.
bool LoadBootImage(UsbHandle handle, std::string_view resourceName, std::string* status = nullptr);
bool LoadBootImage(UsbHandle handle, std::string_view resourceName, const std::string& programFolder,
                   std::string* status);

// The application-stage step: model 0 needs no upload and succeeds.
bool LoadDspFirmware(UsbHandle handle, std::string_view resourceName);

} // namespace zl
