/*
 * Moves the instrument's image, made of serial number, band shifts, factory calibration and power
 * table, between the program and device memory block by block, and also tests or erases that
 * memory. Every operation runs between BeginEeprom and EndEeprom, which share one busy flag so
 * that two cannot overlap. Messages are pumped between blocks, so the scanner is looked up again
 * for each block and compared once more before its sweep restarts. Written blocks count as done
 * only when they read back the same.
 */
#include "calibration/CalibratorModule.h"

#include "acquisition/Device.h"
#include "acquisition/Scanner.h"
#include "acquisition/SynthesizerZL2650.h"
#include "calibration/CalibrationHost.h"
#include "calibration/EepromImage.h"
#include "platform/ByteCodec.h"
#include "platform/MainLoop.h"
#include "platform/UiServices.h"

#include <algorithm>
#include <cmath>

namespace zl {

namespace {

TScanner* ConnectedScanner(ICalibrationHost* host)
{
    TScanner* scanner = host ? host->Scanner() : nullptr;
    return scanner && scanner->Connected() ? scanner : nullptr;
}

// At least four upper-case hexadecimal digits.
std::string HexAddress(uint32_t address)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    // Testing at the end gives address 0 one digit. 0x1F becomes "1F" here and "001F" after the
    // padding, while 0x12345 keeps its five digits.
    do {
        text.insert(text.begin(), kDigits[address & 0xF]);
        address >>= 4;
    } while (address != 0);
    if (text.size() < 4)
        text.insert(0, 4 - text.size(), '0');
    return text;
}

// The product is 64-bit because a 32-bit one would wrap once `done` passed about 42.9 million. The
// result truncates, so 1 of 3 gives 33, and a zero total gives 0.
int Percent(uint64_t done, uint64_t total) { return total ? static_cast<int>(done * 100 / total) : 0; }

// The order, signal 1 and 2 then heter 1 and 2, must match SetBandShifts, since the image carries
// the four values by position.
std::array<double, 4> BandShifts()
{
    if (!SynthesizerZL2650)
        return {20.0, 20.0, 0.0, 0.0};
    const TSynthesizerZL2650& s = *SynthesizerZL2650;
    return {s.SignalShift1, s.SignalShift2, s.HeterShift1, s.HeterShift2};
}

void SetBandShifts(const std::array<double, 4>& shifts)
{
    if (!SynthesizerZL2650)
        return;
    TSynthesizerZL2650& s = *SynthesizerZL2650;
    s.SignalShift1 = shifts[0];
    s.SignalShift2 = shifts[1];
    s.HeterShift1 = shifts[2];
    s.HeterShift2 = shifts[3];
}

} // namespace

// True obliges the caller to call EndEeprom on every path. It also means Host and its scanner were
// present, which is why callers dereference them straight afterwards.
bool TCalibratorModule::BeginEeprom(uint8_t operation)
{
    if (EepromBusy || !ConnectedScanner(Host))
        return false;
    // Reading leaves the sweep running. The other operations stop it, and restarting it is their
    // own job, not EndEeprom's.
    if (operation != kEepromRead)
        Host->Scanner()->StopSweep();
    // Set before anything is notified or pumped, so that an operation started from a handler is
    // turned away.
    EepromBusy = true;
    EepromOperation = operation;
    EepromProgress = 0;
    Changed();
    return true;
}

void TCalibratorModule::EndEeprom()
{
    EepromBusy = false;
    Changed();
}

void TCalibratorModule::PumpMessages()
{
    // What is pending now, once: work that keeps posting must not hold the operation.
    if (MainLoop* loop = Host ? Host->Loop() : nullptr)
        loop->PumpOnce();
}

void TCalibratorModule::MemoryMessage(const std::string& text)
{
    if (UiServices* ui = Host ? Host->Dialogs() : nullptr)
        ui->ShowMessage(MessageBoxRequest{"", text, MessageIcon::None, {MessageButton::Ok}});
}

// A short read counts as a failure, so on true the whole span has been filled.
bool TCalibratorModule::ReadBlock(uint32_t address, std::span<uint8_t> data)
{
    TScanner* scanner = ConnectedScanner(Host);
    return scanner && scanner->ReadDeviceMemory(address, data) == data.size();
}

bool TCalibratorModule::WriteBlock(uint32_t address, std::span<const uint8_t> data)
{
    TScanner* scanner = ConnectedScanner(Host);
    if (!scanner || !scanner->WriteDeviceMemory(address, data))
        return false;
    std::vector<uint8_t> back(data.size());
    return ReadBlock(address, back) && std::equal(back.begin(), back.end(), data.begin());
}

void TCalibratorModule::SaveToEeprom()
{
    if (!BeginEeprom(kEepromWrite))
        return;
    TScanner& scanner = *Host->Scanner();
    const std::vector<uint8_t> power = WritePowerTable();
    const std::vector<uint8_t> factory = FactoryCalibration->WriteCalStream();
    const std::vector<uint8_t> image = BuildEepromImage(serialNumber_, BandShifts(), factory, power);
    // The image is complete in memory by now, so one that is too large is turned away before a
    // single byte of the device changes.
    if (image.size() > kMaxImageSize) {
        MemoryMessage("Данные не поместятся в EEPROM!");
        EndEeprom();
        scanner.StartSweep(0);
        return;
    }
    const uint32_t end = kImageAddress + static_cast<uint32_t>(image.size());
    for (uint32_t a = kImageAddress; a < end; a += kMemoryBlockSize) {
        // The last block may be short: an image of two blocks and 10 bytes ends with a write of
        // 10.
        const uint32_t length = std::min(kMemoryBlockSize, end - a);
        if (!WriteBlock(a, std::span(image).subspan(a - kImageAddress, length))) {
            MemoryMessage("Ошибка! Адрес: 0x" + HexAddress(a));
            break;
        }
        // The last block reports what was done before it: 100 % is the end.
        EepromProgress = Percent(a - kImageAddress, end - kImageAddress);
        Changed();
        PumpMessages();
    }
    EndEeprom();
    Raise(OnFailureChange, this);
    // Pumping may have disconnected or replaced the scanner. The reference is used again only if
    // the host still reports the same object as connected.
    if (TScanner* still = ConnectedScanner(Host); still == &scanner)
        scanner.StartSweep(0);
}

void TCalibratorModule::LoadFromEeprom()
{
    if (Device && Device->DemoMode)
        return;
    if (!BeginEeprom(kEepromRead))
        return;
    // Cleared first, because ReadImage returns early on any failure: the tables then stay empty
    // instead of showing values from before the read.
    PowerTable.clear();
    ClearFactoryCalibration();
    ReadImage();
    EndEeprom();
    Raise(OnFailureChange, this);
}

void TCalibratorModule::ReadImage()
{
    std::array<uint8_t, kImageHeaderSize> headerBytes{};
    if (!ReadBlock(kImageAddress, headerBytes))
        return;
    const TImageHeader header = DecodeImageHeader(headerBytes);
    if (!header.Recognised())
        return;
    // The identity is taken before the streams are checked: a damaged stream
    // must not cost the instrument its serial number and band shifts at the
    // next write. Shifts that cannot be right would mis-plan every sweep.
    serialNumber_ = header.SerialNumber;
    if (header.BandShiftsUsable())
        SetBandShifts(header.BandShifts);
    // Four bytes of checksum follow the image and must also fit in device memory. Checking this
    // first bounds the buffer sized from the header and keeps the later cast of `end` to 32 bits
    // lossless.
    const uint64_t end = header.End();
    if (end <= kFactoryStreamAddress || end + 4 > kDeviceMemoryEnd)
        return;
    // Starts at the image address, so the header is read a second time and is covered by the
    // checksum along with the streams.
    std::vector<uint8_t> bytes(static_cast<size_t>(end - kImageAddress));
    const auto total = static_cast<uint32_t>(bytes.size());
    for (uint32_t offset = 0; offset < total; offset += kMemoryBlockSize) {
        const uint32_t length = std::min(kMemoryBlockSize, total - offset);
        if (!ReadBlock(kImageAddress + offset, std::span(bytes).subspan(offset, length)))
            return;
        EepromProgress = Percent(offset, total);
        Changed();
        PumpMessages();
    }
    std::array<uint8_t, 4> crcBytes{};
    if (!ReadBlock(static_cast<uint32_t>(end), crcBytes))
        return;
    const uint32_t storedCrc = ByteReader(crcBytes).U32();
    // Neither stream is parsed until the whole image has passed, so a damaged one loads no part of
    // its tables.
    const std::optional<TImageStreams> streams = CheckEepromImage(bytes, storedCrc);
    if (!streams)
        return;
    Changed();
    PumpMessages();
    ReadPowerTable(streams->Power);
    FactoryCalibration->ReadCalStream(streams->Factory);
    Changed();
    PumpMessages();
}

// Tests each block in place: its contents are kept, three patterns are written and read back, then
// the contents return. The first failing block ends the test.
void TCalibratorModule::CheckEeprom()
{
    if (!BeginEeprom(kEepromCheck))
        return;
    TScanner& scanner = *Host->Scanner();
    std::vector<uint8_t> kept(kMemoryBlockSize), pattern(kMemoryBlockSize);
    for (uint32_t a = kImageAddress; a < kDeviceMemoryEnd; a += kMemoryBlockSize) {
        if (!ReadBlock(a, kept)) {
            MemoryMessage("Ошибка! Адрес: 0x" + HexAddress(a));
            break;
        }
        bool failed = false;
        for (int step = 0; step < 3 && !failed; ++step) {
            if (step == 0)
                for (uint32_t j = 0; j < kMemoryBlockSize; j += 2) {
                    // Each pair of bytes holds its own address, low byte first: 0x1234 gives 34
                    // 12. Unlike a constant fill, this shows bytes that landed elsewhere within
                    // the block.
                    const uint32_t address = a + j;
                    pattern[j] = static_cast<uint8_t>(address);
                    pattern[j + 1] = static_cast<uint8_t>(address >> 8);
                }
            else
                std::fill(pattern.begin(), pattern.end(), step == 1 ? 0x55 : 0xAA);
            if (!WriteBlock(a, pattern)) {
                // The block under test gets its contents back before anything is said.
                WriteBlock(a, kept);
                MemoryMessage(std::string(step == 2 ? "Ошибка! (Шаблон 2) Адрес: 0x" : "Ошибка! Адрес: 0x") +
                              HexAddress(a));
                failed = true;
            }
        }
        if (failed)
            break;
        WriteBlock(a, kept);
        EepromProgress = Percent(a - kImageAddress, kMaxImageSize);
        Changed();
        PumpMessages();
    }
    EndEeprom();
    if (ConnectedScanner(Host) == &scanner)
        scanner.StartSweep(0);
}

void TCalibratorModule::ClearEeprom(uint32_t from, uint32_t to)
{
    if (!BeginEeprom(kEepromWrite))
        return;
    TScanner& scanner = *Host->Scanner();
    // The ends may come in either order, and the upper one is exclusive: 0x300 and 0x100 erase
    // 0x100 to 0x2FF. The limit is applied after the swap so that it falls on the upper end.
    if (to < from)
        std::swap(from, to);
    to = std::min(to, kDeviceMemoryEnd);
    const std::vector<uint8_t> erased(kMemoryBlockSize, 0xFF);
    for (uint32_t a = from; a < to; a += kMemoryBlockSize) {
        const uint32_t length = std::min(kMemoryBlockSize, to - a);
        if (!WriteBlock(a, std::span(erased).first(length))) {
            MemoryMessage("Ошибка! Адрес: 0x" + HexAddress(a));
            break;
        }
        EepromProgress = Percent(a - from, to - from);
        Changed();
        PumpMessages();
    }
    EndEeprom();
    if (ConnectedScanner(Host) == &scanner)
        scanner.StartSweep(0);
}

void TCalibratorModule::SetSerialNumber(uint32_t value)
{
    serialNumber_ = std::min(value, kMaxSerialNumber);
    Changed();
}

void TCalibratorModule::SetSerialNumberValue(double value)
{
    // NaN fails both comparisons below and would reach the integer cast, which is undefined for
    // it.
    if (std::isnan(value))
        return;
    const double down = std::floor(value);
    // Limits are applied while the value is still a double, since casting one out of range is
    // undefined. 12.9 gives 12, and -3.5 gives 0.
    SetSerialNumber(down <= 0.0 ? 0u : down >= kMaxSerialNumber ? kMaxSerialNumber : static_cast<uint32_t>(down));
}

} // namespace zl
