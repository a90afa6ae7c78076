/*
 * Finds the DSP boot image, turns its text into bytes and sends it to the instrument over USB.
 * LoadBootImage drives the sequence: ReadBootImage chooses the file or the resource,
 * ParseBootImageText decodes it, and IUsbBackend::UploadBootImage sends the chunks. A reading
 * problem travels as text in TBootImage::Problem and stops the load before the first request goes
 * out. The global UsbBackend must be set beforehand.
 */
#include "acquisition/BootImage.h"

#include "acquisition/Device.h"
#include "acquisition/UsbAccess.h"
#include "display/LangModule.h"
#include "model/TextRoutines.h"
#include "platform/AtomicFile.h"
#include "platform/Errors.h"
#include "platform/Folders.h"
#include "platform/ResourceFile.h"

#include <algorithm>

namespace zl {

namespace {

// "0x" then blanks and one or two hexadecimal digits; the rest of the line is ignored.
bool ParseByteLine(std::string_view line, uint8_t& byte)
{
    if (line.size() < 3 || line[0] != '0' || line[1] != 'x')
        return false;
    size_t i = 2;
    // Blanks do not count towards the two digits: "0x 7" gives 7, and "0xA7" gives 10 x 16 + 7 =
    // 167.
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    int value = 0, digits = 0;
    for (; i < line.size() && digits < 2; ++i, ++digits) {
        int d = HexDigitValue(line[i]);
        if (d < 0)
            break;
        value = value * 16 + d;
    }
    if (digits == 0)
        return false;
    // Written only on success, so a rejected line leaves the caller's earlier value intact;
    // ParseBootImageText depends on that to repeat a byte.
    byte = static_cast<uint8_t>(value);
    return true;
}

std::string MissingImageText()
{
    return UseEnglishTexts()
        ? "The program carries no DSP boot image: supply \"blackfin.ldr\" in the program's folder"
        : "В программе нет загрузочного образа DSP: поместите \"blackfin.ldr\" в папку программы";
}

std::string TooLargeText()
{
    return UseEnglishTexts() ? "\"blackfin.ldr\" holds more than 65536 bytes and was not loaded"
                             : "\"blackfin.ldr\" содержит больше 65536 байт и не загружен";
}

std::string UnreadableText()
{
    return UseEnglishTexts() ? "\"blackfin.ldr\" cannot be read" : "Не удаётся прочитать \"blackfin.ldr\"";
}

std::string UploadFailedText()
{
    return UseEnglishTexts() ? "Error loading DSP" : "Ошибка загрузки DSP";
}

} // namespace

std::vector<uint8_t> ParseBootImageText(std::string_view text)
{
    std::vector<uint8_t> bytes;
    TResourceFile lines = TResourceFile::FromBytes(text);
    std::string line;
    // Lives outside the loop to carry the last good byte over to lines that do not parse.
    uint8_t byte = 0;
    while (lines.ReadLine(line) > 0) {
        ParseByteLine(line, byte);
        bytes.push_back(byte);
    }
    return bytes;
}

bool IsPlaceholderImage(std::span<const uint8_t> image)
{
    // The size test comes first because std::equal reads the full magic length from the image.
    return image.size() >= kPlaceholderMagic.size()
        && std::equal(kPlaceholderMagic.begin(), kPlaceholderMagic.end(), image.begin());
}

TBootImage ReadBootImage(std::string_view resourceName, const std::string& programFolder)
{
    TBootImage image;
    // The name is appended as it stands, so programFolder must end with a path separator.
    std::string path = programFolder + std::string(kBootImageFileName);
    if (FileExists(path)) {
        // Set before reading: a file that exists but fails still counts as the source, and the
        // resource is not tried in its place.
        image.FromFile = true;
        try {
            image.Bytes = ParseBootImageText(ReadBoundedFile(path, kBootFileMaxBytes));
        } catch (const FileTooLargeError&) {
            image.Problem = TooLargeText();
            return image;
        } catch (const FileError&) {
            image.Problem = UnreadableText();
            return image;
        }
        // Short lines that repeat the byte before fit the file's bound with more bytes.
        if (image.Bytes.size() > kBootImageMaxBytes) {
            image.Bytes.clear();
            image.Problem = TooLargeText();
            return image;
        }
    } else {
        image.Bytes = ParseBootImageText(TResourceFile(resourceName).Data());
    }
    image.Placeholder = IsPlaceholderImage(image.Bytes);
    // An oversized file has already returned above, so the size test here concerns the resource;
    // the empty test covers both sources.
    if (image.Bytes.empty() || image.Bytes.size() > kBootImageMaxBytes)
        image.Problem = MissingImageText();
    return image;
}

// Sends the image in order and gives up at the first failed request, without the start request. An
// image of 2500 bytes goes out at offsets 0, 1024 and 2048 with lengths 1024, 1024 and 452. An
// empty image skips the loop and sends at most the start request.
bool IUsbBackend::UploadBootImage(UsbHandle handle, std::span<const uint8_t> image, bool start)
{
    for (size_t offset = 0; offset < image.size();) {
        size_t length = std::min(image.size() - offset, kBootChunkBytes);
        std::vector<uint8_t> chunk(image.begin() + offset, image.begin() + offset + length);
        // The offset must fit 16 bits, which holds up to kBootImageMaxBytes: the last chunk of
        // 65536 bytes starts at 64512.
        if (!UsbVendorRequest(handle, kRequestBootChunk, static_cast<uint16_t>(offset), nullptr, chunk,
                              UsbDirection::HostToDevice, static_cast<uint16_t>(length)))
            return false;
        offset += length;
    }
    if (!start)
        return true;
    return UsbVendorRequest(handle, kRequestBootStart, 0, nullptr, {}, UsbDirection::HostToDevice, 0);
}

bool LoadBootImage(UsbHandle handle, std::string_view resourceName, const std::string& programFolder,
                   std::string* status)
{
    // Stores the text if the caller wants it and returns false, so each failure is a single return
    // statement.
    auto report = [status](const std::string& text) {
        if (status)
            *status = text;
        return false;
    };
    if (!UsbBackend)
        return report(UploadFailedText());
    // The demo instrument only notes that its upload happened.
    if (Device && Device->DemoMode)
        return UsbBackend->UploadBootImage(handle, {}, true);
    TBootImage image = ReadBootImage(resourceName, programFolder);
    if (!image.Problem.empty())
        return report(image.Problem);
    if (image.Placeholder && !UsbBackend->AcceptsPlaceholderImage())
        return report(MissingImageText());
    if (!UsbBackend->UploadBootImage(handle, image.Bytes, !image.FromFile))
        return report(UploadFailedText());
    // Clears a message left by an earlier attempt, so an empty status goes with success.
    if (status)
        status->clear();
    return true;
}

bool LoadBootImage(UsbHandle handle, std::string_view resourceName, std::string* status)
{
    return LoadBootImage(handle, resourceName, ExecutableFolder(), status);
}

// Sends nothing. Without a Device it succeeds, as for model 0.
bool LoadDspFirmware(UsbHandle /*handle*/, std::string_view /*resourceName*/)
{
    // The one model runs the image its loader stage received; no other DSP
    // kind has a loader here.
    return !Device || Device->ModelIndex == 0;
}

} // namespace zl
