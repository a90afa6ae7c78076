// The DSP boot image text "blackfin.ldr" read beside the program and
// uploaded to an instrument in its loader stage: what goes out must be the
// image as read, in order.
#include "acquisition/BootImage.h"
#include "acquisition/Device.h"
#include "acquisition/FakeUsbBackend.h"
#include "acquisition/UsbAccess.h"
#include "fuzz/FuzzSupport.h"
#include "platform/ResourceFile.h"

#include <cstdlib>
#include <filesystem>

using namespace zl;

namespace {

// The seeds, the fake device's ids and the upload must all come from the same model, so they all
// ask here.
const DeviceModel& Model()
{
    return DeviceModels[0];
}

// Ends in a slash because callers append the file name directly. A folder that already exists is
// no error.
std::string ProgramFolder()
{
    const std::string folder = fuzz::RunFolder() + "program/";
    std::filesystem::create_directories(folder);
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::SeedsOrFuzz([](const std::string& folder) {
        const std::string_view carried = TResourceFile(Model().DspResource).Data();
        fuzz::WriteBytes(folder + "carried.ldr", carried);
        // A seed cut to the first 2880 bytes, or the whole image if that is shorter.
        fuzz::WriteBytes(folder + "short.ldr", carried.substr(0, 40 * 72));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string folder = ProgramFolder();
    fuzz::WriteBytes(folder + std::string(kBootImageFileName),
                     std::string_view(reinterpret_cast<const char*>(data), size));
    TFakeUsbBackend usb; // what it records lives for one input
    // The global backend points at a local object during the input, so the old pointer must be
    // back before the function returns.
    IUsbBackend* saved = UsbBackend;
    UsbBackend = &usb;
    usb.AddDevice({Model().LoaderVendorId, Model().LoaderProductId, Model().LoaderRelease});
    UsbHandle handle;
    if (UsbOpen(handle, std::string(kDeviceNamePrefix) + "0")) {
        std::string status;
        // The reference for the comparison below, read from the same folder as the upload reads.
        const TBootImage image = ReadBootImage(Model().DspResource, folder);
        // A refused image is an acceptable outcome; only an upload that reports success is
        // checked.
        if (LoadBootImage(handle, Model().DspResource, folder, &status)) {
            std::vector<uint8_t> sent;
            for (const TFakeUsbBackend::VendorCall& call : usb.VendorCalls()) {
                // A chunk's Value must equal the number of bytes sent before it: after chunks of
                // 100 and 50 bytes the next one carries 150. A gap, a repeat, an oversized chunk
                // or another request stops the run.
                if (call.Block.Request != kRequestBootChunk || call.Block.Value != sent.size() ||
                    call.Data.size() > kBootChunkBytes)
                    std::abort();
                sent.insert(sent.end(), call.Data.begin(), call.Data.end());
            }
            // Catches altered bytes and a missing tail, which the offsets alone would not show.
            if (sent != image.Bytes)
                std::abort();
        }
        UsbClose(handle);
    }
    UsbBackend = saved;
    return 0;
}
