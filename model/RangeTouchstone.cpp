/*
 * Exports the S-parameters of a sweep as one-port or two-port Touchstone text. ExportTouchstone
 * validates the request, collects the header texts, builds the whole file in memory and writes it
 * in one atomic step, so a rejected request leaves the target file alone. The small lookup
 * functions turn parameter, format and type numbers into names, and give an empty text for unknown
 * numbers.
 */
#include "model/ExportNumber.h"
#include "model/ModelEnvironment.h"
#include "model/Range.h"
#include "model/TouchstoneTexts.h"
#include "platform/AtomicFile.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"
#include "platform/Utf8.h"

#include <cmath>
#include <numbers>

namespace zl {

namespace {

constexpr size_t kColumnTitleWidth = 31;
// 20 log10 of a magnitude of 0 would not be a number.
constexpr double kZeroMagnitudeDb = -400.0;

// There are two tags because just S11 and S21 carry calibration information.
struct HeaderTexts {
    std::string identity, date;
    std::string tags[2];
    double z0 = 50.0;
    bool english = true;
};

// The tags name the calibration `range`'s points receive.
HeaderTexts ReadHeaderTexts(const TRange& range)
{
    HeaderTexts h;
    if (const IModelEnvironment* env = ModelEnvironment) {
        h.identity = env->Manufacturer() + ", " + env->ModelName() + ", " + env->SerialNumberText() + ", " +
                     env->SoftwareVersion() + "/" + env->HardwareRevision();
        h.date = env->DateTimeText();
        h.tags[0] = env->CalibrationInfoText(range, 0);
        h.tags[1] = env->CalibrationInfoText(range, 1);
    } else {
        // Without an environment the separators remain, so the identity line keeps its shape; the
        // date and tags stay empty.
        h.identity = ", , , /";
    }
    h.z0 = ModelSystemZ0();
    h.english = ModelUsesEnglish();
    return h;
}

// Format 0 writes real and imaginary parts, 1 magnitude and degrees, 2 decibels and degrees. The
// value 0 + 0.1i gives 0.1 and 90 in format 1, and -20 and 90 in format 2.
void AppendPair(std::string& line, int format, const TComplex& s)
{
    double a = s.real();
    double b = s.imag();
    if (format != 0) {
        // S-parameters are far from overflow: no need for hypot's care.
        const double magnitude = std::sqrt(s.real() * s.real() + s.imag() * s.imag());
        b = std::atan2(s.imag(), s.real()) * 180.0 / std::numbers::pi;
        a = format == 1 ? magnitude : (magnitude > 0.0 ? 20.0 * std::log10(magnitude) : kZeroMagnitudeDb);
    }
    line += '\t';
    AppendExportNumber(line, a, true);
    line += '\t';
    AppendExportNumber(line, b, true);
}

} // namespace

// The index order S11, S21, S12, S22 is the column order of a two-port Touchstone file.
std::string SParamName(int index)
{
    switch (index) {
    case 0: return "S11";
    case 1: return "S21";
    case 2: return "S12";
    case 3: return "S22";
    default: return {};
    }
}

std::string TouchstoneFormatText(int format)
{
    switch (format) {
    case 0: return "Re/Im";
    case 1: return "Mag/Ang";
    case 2: return "dB/Ang";
    default: return {};
    }
}

std::string TouchstoneExtension(int type)
{
    switch (type) {
    case 0: return ".s1p";
    case 1: return ".s2p";
    default: return {};
    }
}

std::string TouchstoneFormatCode(int format)
{
    switch (format) {
    case 0: return "RI";
    case 1: return "MA";
    case 2: return "DB";
    default: return {};
    }
}

void TRange::CheckTouchstoneExport(int type, int format, int parameter) const
{
    if (params_.SweepMode == kSweepPow)
        throw AbortError(221, "Touchstone export needs a frequency sweep; a power sweep has no frequencies");
    // The parameter matters for one-port files alone, where it selects S11 or S21; a two-port
    // export ignores it.
    if (!IsTouchstoneType(type) || !IsTouchstoneFormat(format) || (type == 0 && (parameter < 0 || parameter > 1)))
        throw AbortError(224, "Illegal parameter value");
}

void TRange::ExportTouchstone(const std::string& fileName, int type, int format, int parameter) const
{
    CheckTouchstoneExport(type, format, parameter);

    std::vector<int> indexes;
    if (type == 1)
        indexes = {0, 1, 2, 3};
    else
        indexes = {parameter};

    const HeaderTexts h = ReadHeaderTexts(*this);
    std::string text;
    // An estimate that saves reallocations: 201 points with one parameter reserve 256 + 201 * 50 =
    // 10306 bytes. The text may still outgrow it.
    text.reserve(256 + static_cast<size_t>(PointCount()) * (16 + indexes.size() * 34));
    text += "! " + h.identity + "\r\n";
    text += std::string("! ") + (h.english ? "Date: " : "Дата: ") + h.date + "\r\n";
    text += std::string("! ") + (h.english ? "Data: Format [Calibration Info]" : "Данные: Формат [Калибровка]") +
            "\r\n";
    text += std::string("! ") + (h.english ? "Freq          " : "Частота       ");
    for (int index : indexes) {
        std::string title = SParamName(index) + ": " + TouchstoneFormatText(format);
        // The index test also keeps S12 and S22 from reading past the two tags.
        if (index < 2 && !h.tags[index].empty())
            title += " " + h.tags[index];
        // Padding counts characters, not bytes, so non-ASCII calibration text still lines up.
        // Longer titles are not cut.
        const size_t length = Utf8Length(title);
        if (length < kColumnTitleWidth)
            title.append(kColumnTitleWidth - length, ' ');
        text += '\t';
        text += title;
    }
    text += "\r\n";
    // The option line tells readers the frequency unit, the number format and the reference
    // resistance, so it must agree with the rows below.
    text += "# Hz S " + TouchstoneFormatCode(format) + " R " + FormatFloatGeneral(h.z0, 6) + "\r\n";

    const TComplex zero;
    for (int i = 0; i < PointCount(); ++i) {
        const TFPoint* point = Point(i);
        if (!point)
            continue;
        // Points hold MHz and the option line promises Hz: 100.5 is written as 100500000.
        AppendExportNumber(text, point->Frequency * 1e6, false);
        // Points supply S11 and S21; the S12 and S22 columns are filled with zeros, which format 2
        // shows as -400 dB.
        for (int index : indexes)
            AppendPair(text, format, index < 2 ? point->SParam[static_cast<size_t>(index)] : zero);
        text += "\r\n";
    }
    WriteFileAtomic(fileName, text);
}

} // namespace zl
