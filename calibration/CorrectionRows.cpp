/*
 * Keeps calibration terms already interpolated for the points of a range, so a correction can take
 * a ready row. Find looks in the cache attached to the range, which has one table per slot, and
 * tests it against the terms' serial, the point count and the point's frequency. On a mismatch
 * Resample refills the whole table through TTermsRow::At, and CalTerms and NormTerms then pick
 * values out of a row by port index.
 */
#include "calibration/CorrectionRows.h"

#include "model/BasePoint.h"

namespace zl {

namespace {

bool IsPort(int index) { return index == 0 || index == 1; }

} // namespace

TTermsRow TTermsRow::At(const TCalRange& terms, double mhz)
{
    TTermsRow row;
    row.Frequency = mhz;
    for (int port = 0; port < 2; ++port) {
        const size_t i = static_cast<size_t>(port);
        const TCalTerms e = terms.CalTermsAt(port, port, mhz);
        row.ReflectionTracking[i] = e.ReflectionTracking;
        row.Directivity[i] = e.Directivity;
        row.SourceMatch[i] = e.SourceMatch;
        row.TransmissionTracking[i] = e.TransmissionTracking;
        // R is taken from the first pass only; the second passes -1 as the last index, which
        // NormTerms below also treats as no R wanted.
        const TNormTerms n = terms.NormTermsAt(port, port, port == 0 ? 0 : -1, mhz);
        row.AbsNormA[i] = n.A;
        row.AbsNormB[i] = n.B;
        if (port == 0)
            row.AbsNormR = n.R;
    }
    return row;
}

// An index other than 0 or 1 leaves its terms at their defaults: CalTerms(0, -1) gives port 0's
// reflection terms and no transmission tracking.
TCalTerms TTermsRow::CalTerms(int r, int t) const
{
    TCalTerms e;
    if (IsPort(r)) {
        const size_t i = static_cast<size_t>(r);
        e.ReflectionTracking = ReflectionTracking[i];
        e.Directivity = Directivity[i];
        e.SourceMatch = SourceMatch[i];
    }
    if (IsPort(t))
        e.TransmissionTracking = TransmissionTracking[static_cast<size_t>(t)];
    return e;
}

TNormTerms TTermsRow::NormTerms(int a, int b, int c) const
{
    TNormTerms n;
    if (IsPort(a))
        n.A = AbsNormA[static_cast<size_t>(a)];
    if (IsPort(b))
        n.B = AbsNormB[static_cast<size_t>(b)];
    if (c >= 0)
        n.R = AbsNormR;
    return n;
}

void TCorrectionRows::Resample(Table& table, const TCalRange& terms, const TRange& range)
{
    const int n = range.PointCount();
    table.Serial = terms.Serial();
    table.Rows.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const TBasePoint* p = range.BasePoint(i);
        // A point the range cannot supply still gets a default row, so row numbers stay equal to
        // point numbers.
        table.Rows[static_cast<size_t>(i)] = p ? TTermsRow::At(terms, p->Frequency) : TTermsRow{};
    }
}

const TTermsRow* TCorrectionRows::Find(Slot slot, const TCalRange& terms, const TCorrectionPoint& point)
{
    const TRange* range = point.range;
    if (!range || point.index < 0 || point.index >= range->PointCount())
        return nullptr;
    auto* rows = dynamic_cast<TCorrectionRows*>(range->PointCache.get());
    if (!rows) {
        range->PointCache = std::make_unique<TCorrectionRows>();
        rows = static_cast<TCorrectionRows*>(range->PointCache.get());
    }
    // Separate tables let factory and user terms be used in turn without each pushing the other's
    // rows out.
    Table& table = rows->tables_[slot];
    const size_t i = static_cast<size_t>(point.index);
    // Compared bit for bit: a row stands for its own frequency only.
    const auto fits = [&] { return i < table.Rows.size() && table.Rows[i].Frequency == point.frequency; };
    if (table.Serial == terms.Serial() && table.Rows.size() == static_cast<size_t>(range->PointCount()) && fits())
        return &table.Rows[i];
    // A new plan or new terms: resample, but only when the point itself
    // sits at the frequency asked for, so a stray frequency cannot make
    // every call resample the whole range.
    const TBasePoint* p = range->BasePoint(point.index);
    if (!p || p->Frequency != point.frequency)
        return nullptr;
    rows->Resample(table, terms, *range);
    // The pointer leads into the table's vector, so a later resample of this slot may move or
    // overwrite the row.
    return fits() ? &table.Rows[i] : nullptr;
}

} // namespace zl
