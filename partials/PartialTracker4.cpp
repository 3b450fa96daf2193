// SPDX-License-Identifier: MIT
#include "PartialTracker4.h"

#include "BufferOps.h"
#include "Conversions.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace
{
constexpr double kFloorDb = -120.0; // level of silence
constexpr double kMinAmp = 1e-15;   // magnitudes at or below this read as the floor
constexpr double kMinCentroidWeight = 1e-15;
constexpr double kMinFreq = 1e-15;           // a centroid of 0 gives no usable frequency
constexpr double kMatchDistanceHz = 200.0;   // farthest a track may jump between frames
constexpr double kMinProminenceRatio = 10.0; // a shoulder has a tenth of the main prominence
constexpr double kMaxWidthPerDb = 25000.0;   // bins of width per dB of level at the peak
constexpr int kFirstScanBin = 2;

// One sequence of track identifiers for the whole process. Instances render on different
// host threads at once, so the counter is atomic; each thread still sees increasing values.
std::atomic<std::int64_t> sNextTrackId{0};

bool ByFreqAscending(const PartialTracker4::Partial& a, const PartialTracker4::Partial& b)
{
    return a.freq < b.freq;
}

bool ByAmpDescending(const PartialTracker4::Partial& a, const PartialTracker4::Partial& b)
{
    return a.ampDb > b.ampDb;
}

bool ByIdAscending(const PartialTracker4::Partial& a, const PartialTracker4::Partial& b)
{
    return a.id < b.id;
}

// Walks down from a peak while the level strictly falls. A bin below the floor ends the walk
// but belongs to the peak; a plateau or a rise ends it before that bin.
int LeftFoot(const double* s, int peak)
{
    int j = peak;
    while (j > 0)
    {
        const double below = s[j - 1];
        if (!(below < s[j]))
            return j;
        if (below < kFloorDb)
            return j - 1;
        --j;
    }
    return 0;
}

int RightFoot(const double* s, int peak, int last)
{
    int j = peak;
    while (j < last)
    {
        const double above = s[j + 1];
        if (!(above < s[j]))
            return j;
        if (above < kFloorDb)
            return j + 1;
        ++j;
    }
    return last;
}

// Centroid of bins l..r weighted by (amplitude / reference amplitude) cubed, which favours the
// top of the peak; 0 when the weights vanish.
double WeightedCentroid(const double* s, int l, int r, double referenceDb)
{
    double sumW = 0.0;
    double sumKW = 0.0;
    for (int k = l; k <= r; ++k)
    {
        const double a = DbToAmp(s[k] - referenceDb);
        const double w = a * a * a;
        sumW += w;
        sumKW += k * w;
    }
    if (sumW < kMinCentroidWeight)
        return 0.0;
    return sumKW / sumW;
}

// Centroid of bins l..r weighted by amplitude cubed. Levels far beyond any audio overflow the
// cubes; the weights are then taken relative to the span's peak, which gives the same centroid.
// A span that still gives none (levels that are not numbers) counts as no peak: 0.
double Centroid(const double* s, int l, int r)
{
    if (l > r)
        return 0.0;
    const double c = WeightedCentroid(s, l, r, 0.0);
    if (std::isfinite(c))
        return c;
    const double peakDb = *std::max_element(s + l, s + r + 1);
    const double relative = WeightedCentroid(s, l, r, peakDb);
    return std::isfinite(relative) && relative >= l && relative <= r ? relative : 0.0;
}

// Whether peak b, which starts in a's right valley, is only a shoulder of a (or a of b).
bool IsShoulder(const double* s, const PartialTracker4::Partial& a,
                const PartialTracker4::Partial& b)
{
    const double valley = s[a.rightIndex];
    const double aLeft = s[a.leftIndex];
    const double bRight = s[b.rightIndex];
    const double pB = s[b.peakIndex] - std::max(valley, bRight);
    if (pB <= 1e-15)
        return false;
    const double pA = s[a.peakIndex] - std::max(aLeft, valley);
    const double ratio = pA / pB;
    if (!(ratio > kMinProminenceRatio || ratio < 1.0 / kMinProminenceRatio))
        return false;
    if (pB > pA)
        return std::max(aLeft, valley) > std::min(valley, bRight) &&
               b.ampDb > std::max(aLeft, valley) && valley > bRight;
    return std::max(valley, bRight) > std::min(aLeft, valley) &&
           a.ampDb > std::max(valley, bRight) && valley > aLeft;
}
} // namespace

PartialTracker4::PartialTracker4(int bufferSize, double sampleRate, int overlap)
    : mBufferSize(bufferSize), mSampleRate(sampleRate), mOverlap(overlap)
{
    // Room for every peak the search region below 600 Hz can hold at the usual rates, so that
    // the per-frame lists do not grow while audio runs.
    for (std::vector<Partial>* list : {&mHistory[0], &mHistory[1], &mCurrentPartials, &mDetections,
                                       &mMerged, &mPrevByAmp, &mCurByAmp, &mNext})
        list->reserve(kExpectedPeaks);
    mMel.Prepare(bufferSize / 2, HzPerBin());
}

void PartialTracker4::Reset(int bufferSize, double sampleRate)
{
    mBufferSize = bufferSize;
    mSampleRate = sampleRate;
    for (auto& frame : mHistory)
        frame.clear();
    mHistoryCount = 0;
    mCurrentPartials.clear();
    mWarped.Resize(0);
    mWarpedCount = 0;
    mPhases.Resize(0);
    mMel.Prepare(bufferSize / 2, HzPerBin());
}

void PartialTracker4::SetSpectrum(const FwTypedBuf<double>& magnitudes,
                                  const FwTypedBuf<double>& phases)
{
    CopyBuf(mDb, magnitudes);
    mDbFromComplex = false;
    StartFrame(phases);
}

int PartialTracker4::SpectrumBinsRead(int bins) const
{
    // A spectrum of another size is warped afresh, and all of it may be read.
    if (bins < 0 || !mMel.IsPreparedFor(bins, HzPerBin()))
        return std::max(0, bins);
    return std::min(bins, mMel.SourceValuesFor(SearchedWarpedBins(bins)));
}

void PartialTracker4::SetComplexSpectrum(const FwTypedBuf<double>& spectrum, int bins, int given,
                                         const FwTypedBuf<double>& phases)
{
    const int m = std::max(0, bins);
    const int values = std::max(0, std::min({given, m, spectrum.GetSize() / 2}));
    if (mComplex.Resize(2 * values) && mDb.Resize(m))
    {
        std::copy(spectrum.Get(), spectrum.Get() + 2 * values, mComplex.Get());
        mDbFromComplex = true;
    }
    else
    {
        // Without room for the values the frame falls back to the magnitudes of those given.
        ComplexMagnitudes(mDb, spectrum, values);
        mDbFromComplex = false;
    }
    StartFrame(phases);
}

void PartialTracker4::StartFrame(const FwTypedBuf<double>& phases)
{
    CopyBuf(mPhases, phases);
    const int m = mDb.GetSize();
    mDbCount = 0;
    mWarpedCount = 0;
    if (!mWarped.Resize(m))
    {
        mWarpedCount = mWarped.GetSize(); // the previous frame's warped spectrum stays
        return;
    }
    if (!mMel.IsPreparedFor(m, HzPerBin()) && !mMel.Prepare(m, HzPerBin()))
    {
        for (int i = 0; i < m; ++i)
            mWarped[i] = kFloorDb;
        mWarpedCount = m;
        return;
    }
    // The bins above what the peak search reads are warped only when someone asks for the whole
    // spectrum.
    WarpUpTo(SearchedWarpedBins(m));
}

int PartialTracker4::SearchedWarpedBins(int numBins) const
{
    // The peak search reads the warped spectrum up to one bin past its limit.
    return std::min(numBins, SearchLimitBin(numBins) + 2);
}

void PartialTracker4::WarpUpTo(int count) const
{
    if (count <= mWarpedCount)
        return;
    const int sources = mMel.SourceValuesFor(count);
    if (sources > mDbCount)
    {
        if (mDbFromComplex)
        {
            const int end = std::min(sources, mDb.GetSize());
            const int given = std::min(end, mComplex.GetSize() / 2);
            ComplexMagnitudesRange(mDb.Get(), mComplex.Get(), mDbCount, given);
            for (int i = std::max(mDbCount, given); i < end; ++i)
                mDb[i] = 0.0; // bins not given read as silence
        }
        AmpToDbRange(mDb, mDbCount, sources, kMinAmp, kFloorDb);
        mDbCount = sources;
    }
    mMel.Resample(mWarped.Get(), mDb.Get(), mWarpedCount, count, kFloorDb);
    mWarpedCount = count;
}

const FwTypedBuf<double>& PartialTracker4::GetWarpedSpectrum() const
{
    WarpUpTo(mWarped.GetSize());
    return mWarped;
}

void PartialTracker4::SetWarpedSpectrum(const FwTypedBuf<double>& warpedDb,
                                        const FwTypedBuf<double>& phases)
{
    CopyBuf(mWarped, warpedDb);
    mWarpedCount = mWarped.GetSize();
    CopyBuf(mPhases, phases);
}

int PartialTracker4::SearchLimitBin(int numBins) const
{
    int maxBin = numBins;
    if (mMaxFrequency > 0.0)
    {
        const int linearBin = static_cast<int>(mMaxFrequency / HzPerBin());
        maxBin = HzBinToMelBin(linearBin, mBufferSize, HzPerBin());
    }
    return std::min(maxBin, numBins);
}

double PartialTracker4::WarpedBinToHz(double bin) const
{
    return MelBinToHz(mBufferSize, bin, HzPerBin());
}

double PartialTracker4::HzToWarpedBin(double hz) const
{
    return HzBinToMelPos(mBufferSize, hz / HzPerBin(), HzPerBin());
}

double PartialTracker4::LevelAtHz(double hz) const
{
    const int m = mWarped.GetSize();
    const double* s = mWarped.Get();
    const double pos = std::min(HzToWarpedBin(hz), static_cast<double>(m - 1));
    const int k = static_cast<int>(pos);
    if (k + 1 >= m)
        return s[k];
    const double t = pos - k;
    return (1.0 - t) * s[k] + t * s[k + 1];
}

PartialTracker4::Partial PartialTracker4::MakePeak(int left, int right, double centroid) const
{
    Partial p;
    p.leftIndex = left;
    p.rightIndex = right;
    p.freq = WarpedBinToHz(centroid);
    p.kalman.lastEstimate = p.freq;
    p.smoothedFreq = p.freq;
    return p;
}

void PartialTracker4::FindPeaks(std::vector<Partial>& peaks) const
{
    const double* s = mWarped.Get();
    const int maxBin = SearchLimitBin(mWarped.GetSize());
    const int last = maxBin - 1;

    double cur = kFloorDb;
    double prev = kFloorDb;
    double next = kFloorDb;
    int i = kFirstScanBin;
    while (i < maxBin)
    {
        if (cur > prev && cur > next)
        {
            const int l = LeftFoot(s, i);
            const int r = RightFoot(s, i, last);
            const double c = Centroid(s, l, r);

            Partial p = MakePeak(l, r, c);
            p.peakIndex = std::clamp(static_cast<int>(std::round(c)), 0, last);
            p.ampDb = LevelAtHz(p.freq);
            const int phaseBin = static_cast<int>(c);
            p.phase = phaseBin < mPhases.GetSize() ? mPhases[phaseBin] : 0.0;
            peaks.push_back(p);

            // The scan resumes at the right foot. A strict maximum always has its foot further
            // right; the check keeps the scan moving whatever the spectrum holds.
            if (r > i)
            {
                i = r;
                cur = s[r];
                prev = s[r - 1];
                if (r + 1 < maxBin)
                    next = s[r + 1];
                continue;
            }
        }
        ++i;
        if (i >= maxBin)
            break; // the values past the search range are never looked at
        cur = s[i];
        prev = s[i - 1];
        if (i + 1 < maxBin)
            next = s[i + 1];
    }
}

void PartialTracker4::MergeShoulders(std::vector<Partial>& peaks)
{
    const double* s = mWarped.Get();
    mMerged.clear();
    const int count = static_cast<int>(peaks.size());
    int c = 0;
    while (c < count)
    {
        const Partial& a = peaks[c];
        int end = c + 1; // one past the last member of the group
        while (end < count && peaks[end].leftIndex == a.rightIndex && IsShoulder(s, a, peaks[end]))
            ++end;

        if (end - c == 1)
        {
            mMerged.push_back(a);
        }
        else
        {
            const int l = a.leftIndex;
            const int r = peaks[end - 1].rightIndex;
            const double centroid = Centroid(s, l, r);
            Partial merged = MakePeak(l, r, centroid);
            merged.peakIndex = static_cast<int>(centroid);
            merged.ampDb = kFloorDb;
            for (int k = c; k < end; ++k)
                merged.ampDb = std::max(merged.ampDb, peaks[k].ampDb);
            mMerged.push_back(merged);
        }
        c = end;
    }
    peaks.swap(mMerged);
}

void PartialTracker4::AnalyzeFrame()
{
    mDetections.clear();
    FindPeaks(mDetections);

    auto& peaks = mDetections;
    peaks.erase(std::remove_if(peaks.begin(), peaks.end(),
                               [](const Partial& p) { return p.freq < kMinFreq; }),
                peaks.end());

    std::sort(peaks.begin(), peaks.end(), ByFreqAscending);
    MergeShoulders(peaks);

    const double* s = mWarped.Get();
    // Wide peaks with a level near or above 0 dB are spread noise rather than a partial.
    peaks.erase(std::remove_if(peaks.begin(), peaks.end(),
                               [s](const Partial& p) {
                                   return (p.rightIndex - p.leftIndex) / s[p.peakIndex] >
                                          kMaxWidthPerDb;
                               }),
                peaks.end());

    const double minProminence = mThresholdDb - kFloorDb;
    peaks.erase(std::remove_if(peaks.begin(), peaks.end(),
                               [s, minProminence](const Partial& p) {
                                   const double feet = std::min(s[p.leftIndex], s[p.rightIndex]);
                                   const double prominence = std::max(0.0, s[p.peakIndex] - feet);
                                   return !(prominence >= minProminence);
                               }),
                peaks.end());

    PushDetections(peaks);
}

void PartialTracker4::PushDetections(const std::vector<Partial>& detections)
{
    // The newest frame moves to the back; the storage of the dropped frame is reused.
    mHistory[1].swap(mHistory[0]);
    mHistory[0] = detections;
    mHistoryCount = std::min(mHistoryCount + 1, static_cast<int>(mHistory.size()));
    mCurrentPartials = detections;
}

void PartialTracker4::TrackFrame()
{
    mCurrentPartials.clear();
    if (mHistoryCount < 2)
        return;

    const std::vector<Partial>& prev = mHistory[1];
    mCurByAmp = mHistory[0];
    mPrevByAmp = prev;
    std::sort(mCurByAmp.begin(), mCurByAmp.end(), ByAmpDescending);
    std::sort(mPrevByAmp.begin(), mPrevByAmp.end(), ByAmpDescending);

    // The loudest previous partial chooses first: it takes the loudest free peak in reach.
    mNext.clear();
    for (const Partial& p : mPrevByAmp)
    {
        for (Partial& d : mCurByAmp)
        {
            if (d.id != -1 || !(std::fabs(p.smoothedFreq - d.freq) < kMatchDistanceHz))
                continue;
            d.id = p.id;
            d.state = Partial::Alive;
            d.wasAlive = true;
            d.age = p.age + 1;
            d.kalman = p.kalman;
            d.smoothedFreq = d.kalman.Update(d.freq);
            mNext.push_back(d);
            break;
        }
    }
    std::sort(mNext.begin(), mNext.end(), ByIdAscending);
    const std::size_t matchedCount = mNext.size();

    // Lost tracks linger as zombies for three frames, reported with their last values.
    for (const Partial& p : prev)
    {
        const bool found = std::any_of(mNext.begin(), mNext.begin() + matchedCount,
                                       [&p](const Partial& d) { return d.id == p.id; });
        if (found || p.state == Partial::Dead)
            continue;
        Partial z = p;
        if (p.state == Partial::Alive)
        {
            z.state = Partial::Zombie;
            z.zombieAge = 0;
        }
        else
        {
            z.zombieAge = p.zombieAge + 1;
            if (p.zombieAge > 0)
                z.state = Partial::Dead;
        }
        z.smoothedFreq = z.kalman.Update(z.freq);
        mNext.push_back(z);
    }
    mCurrentPartials = mNext;

    // Births are listed loudest first, so louder new partials take the lower identifiers.
    for (const Partial& d : mCurByAmp)
    {
        if (d.id != -1)
            continue;
        Partial born = d;
        born.id = sNextTrackId.fetch_add(1, std::memory_order_relaxed);
        born.wasAlive = false;
        mNext.push_back(born);
    }
    std::sort(mNext.begin(), mNext.end(), ByFreqAscending);
    mHistory[0].swap(mNext);
}

void PartialTracker4::GetTrackedPartials(std::vector<Partial>& out) const
{
    out.clear();
    for (const Partial& p : mCurrentPartials)
        if (p.wasAlive)
            out.push_back(p);
}
