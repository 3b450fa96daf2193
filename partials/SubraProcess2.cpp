// SPDX-License-Identifier: MIT
#include "SubraProcess2.h"

#include "BufferOps.h"
#include "NumericConstants.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kTrackerMaxHz = 600.0; // the tracker only looks at the low band
constexpr double kDryCutoffHz = 500.0;
constexpr double kSubCutoffHz = 2000.0;
constexpr double kLowBandGain =
    1.9952623149688522; // 10^(6/20): the low band is added at up to +6 dB
constexpr double kSubGain = 2.0;
constexpr double kDbPerOctave = 24.0; // harmonics fall, sub-octaves rise, by this per octave

bool ByFreqAscending(const PartialTracker4::Partial& a, const PartialTracker4::Partial& b)
{
    return a.freq < b.freq;
}
} // namespace

SubraProcess2::SubraProcess2(const StftGeometry& geometry)
    : ProcessObj(geometry),
      tracker(std::make_unique<PartialTracker4>(GetGeometry().bufferSize, GetGeometry().sampleRate,
                                                GetGeometry().overlap)),
      phantomSynth(std::make_unique<SineSynth2>(GetGeometry().bufferSize, GetGeometry().overlap,
                                                GetGeometry().sampleRate)),
      subSynth(std::make_unique<SineSynth2>(GetGeometry().bufferSize, GetGeometry().overlap,
                                            GetGeometry().sampleRate)),
      dryLowPass(std::make_unique<IIRFilterLow12dB>()),
      subLowPass(std::make_unique<IIRFilterLow12dB>())
{
    tracker->SetMaxFrequency(kTrackerMaxHz);
    tracked.reserve(kExpectedTracked);
    // It holds the phantom harmonics or the one sub-octave partial, never more.
    synthList.reserve(kNumHarmonics);
    dryLowPass->Init(kDryCutoffHz, GetGeometry().sampleRate);
    subLowPass->Init(kSubCutoffHz, GetGeometry().sampleRate);
}

SubraProcess2::~SubraProcess2() = default;

void SubraProcess2::ResetState()
{
    ProcessObj::ResetState();
    const StftGeometry& g = GetGeometry();
    tracker->Reset(g.bufferSize, g.sampleRate);
    phantomSynth->Reset(g.bufferSize, g.overlap, g.sampleRate);
    subSynth->Reset(g.bufferSize, g.overlap, g.sampleRate);
    dryLowPass->Init(kDryCutoffHz, g.sampleRate);
    subLowPass->Init(kSubCutoffHz, g.sampleRate);
    startMixes = true;
    pendingResult = nullptr;
    renderedByPartner = false;
}

void SubraProcess2::OnSpectrum(FwTypedBuf<double>* spectrum, FwTypedBuf<double>* /*scSpectrum*/)
{
    if (!spectrum)
        return;
    // The tracker reads the bins below half the transform size (up to the Nyquist frequency).
    const int bins = spectrum->GetSize() / 2 / 2;
    // The phases are not measured: with none given the tracker takes every phase as zero.
    tracker->SetComplexSpectrum(*spectrum, bins, tracker->SpectrumBinsRead(bins), noPhases);
    tracker->AnalyzeFrame();
    tracker->TrackFrame();
}

int SubraProcess2::SpectrumBinsRead(int bins) const
{
    return tracker->SpectrumBinsRead(bins / 2);
}

void SubraProcess2::MakePhantomPartials(const std::vector<Partial>& partials,
                                        std::vector<Partial>& out) const
{
    out.clear();
    if (partials.empty() || partials[0].freq > kMaxFundamentalHz)
        return;
    const Partial& p0 = partials[0];
    const double f0 = p0.freq;

    double d;
    if (adaptivePhantom)
        d = f0;
    else if (f0 <= phantomFreq)
        d = 2.0 * f0;
    else
    {
        // Halve until the spacing's half lies at or below PhantomFreq. The zero test ends the
        // loop for a PhantomFreq of 0 or less, which no halving can reach.
        double half = f0 / 2.0;
        while (half > phantomFreq && half > 0.0)
            half /= 2.0;
        d = 2.0 * half;
    }

    double f = f0 + d;
    double level = p0.ampDb;
    std::int64_t slot = kFirstSlotId;
    for (int k = 0; k < kNumHarmonics; ++k)
    {
        Partial h = p0;
        h.freq = f;
        h.ampDb = level;
        h.id = slot;
        out.push_back(h);

        slot += kSlotStep;
        const double fNext = f + d;
        level += (std::log(fNext / f) / -kLn2) * kDbPerOctave;
        f = fNext;
    }
}

void SubraProcess2::MakeSubPartials(const std::vector<Partial>& partials,
                                    std::vector<Partial>& out) const
{
    out.clear();
    if (partials.empty() || partials[0].freq > kMaxFundamentalHz)
        return;
    const Partial& p0 = partials[0];

    double f = p0.freq;
    // Once the frequency has underflowed to 0 further halvings change nothing.
    for (int i = 0; i < subOrder && f > 0.0; ++i)
        f /= 2.0;

    Partial sub = p0;
    sub.freq = f;
    sub.ampDb = std::min(0.0, p0.ampDb + kDbPerOctave * subOrder);
    sub.id = kFirstSlotId;
    out.push_back(sub);
}

void SubraProcess2::PairChannels(SubraProcess2& a, SubraProcess2& b)
{
    if (&a == &b)
        return;
    a.partner = &b;
    b.partner = &a;
}

void SubraProcess2::OnResultPreWindow(FwTypedBuf<double>* result, FwTypedBuf<double>* scResult)
{
    ProcessObj::OnResultPreWindow(result, scResult);
    // Every channel's frame is windowed before the first overlap-add of the hop, so from here
    // until its own overlap-add the partner may render this frame (see OnResultPreOverlapAdd).
    pendingResult = result;
}

void SubraProcess2::OnResultPreOverlapAdd(FwTypedBuf<double>* result,
                                          FwTypedBuf<double>* /*scResult*/)
{
    if (renderedByPartner)
    {
        renderedByPartner = false;
        pendingResult = nullptr;
        return;
    }
    pendingResult = nullptr;
    if (!result)
        return;

    // When the partner's frame waits for its overlap-add too, both hops are rendered here, so
    // that all four low-pass recurrences run side by side.
    SubraProcess2* other = partner && partner->pendingResult ? partner : nullptr;
    SynthesizeHop();
    IIRFilterLow12dB::Lane lanes[IIRFilterLow12dB::kMaxLanes] = {
        {subLowPass.get(), &subBuf, &subBuf}, {dryLowPass.get(), result, &lowBuf}};
    int count = 2;
    if (other)
    {
        other->SynthesizeHop();
        lanes[count++] = {other->subLowPass.get(), &other->subBuf, &other->subBuf};
        lanes[count++] = {other->dryLowPass.get(), other->pendingResult, &other->lowBuf};
    }
    IIRFilterLow12dB::ProcessSideBySide(lanes, count);
    MixHop(*result);
    if (other)
    {
        other->MixHop(*other->pendingResult);
        other->pendingResult = nullptr;
        other->renderedByPartner = true;
    }
}

void SubraProcess2::SynthesizeHop()
{
    const int h = GetGeometry().bufferSize / GetGeometry().overlap;
    if (startMixes)
    {
        prevPhantomMix = phantomMix;
        prevSubMix = subMix;
        startMixes = false;
    }

    tracker->GetTrackedPartials(tracked);
    std::sort(tracked.begin(), tracked.end(), ByFreqAscending);

    MakePhantomPartials(tracked, synthList);
    phantomSynth->SetPartials(synthList);
    phantomSynth->ComputeHop(phantomBuf);
    phantomBuf.Resize(std::min(h, phantomBuf.GetSize()));
    // The phantom and sub-octave gains are the mixes squared.
    ScaleRamp(phantomBuf, prevPhantomMix * prevPhantomMix, phantomMix * phantomMix);

    MakeSubPartials(tracked, synthList);
    subSynth->SetPartials(synthList);
    subSynth->ComputeHop(subBuf);
    Scale(subBuf, kSubGain);
    subBuf.Resize(std::min(h, subBuf.GetSize()));
}

void SubraProcess2::MixHop(FwTypedBuf<double>& result)
{
    const int h = GetGeometry().bufferSize / GetGeometry().overlap;
    const int frameLength = h * GetGeometry().overlap;
    ScaleRamp(subBuf, prevSubMix * prevSubMix, subMix * subMix);
    // A held mix scales the low band as it is added, saving a pass over the frame; a moving one
    // ramps it first (and multiplying by 1 then changes nothing).
    const double lowFrom = prevPhantomMix * kLowBandGain;
    const double lowTo = phantomMix * kLowBandGain;
    double lowFactor = 1.0;
    if (!UniformRampFactor(lowBuf.GetSize(), lowFrom, lowTo, lowFactor))
        ScaleRamp(lowBuf, lowFrom, lowTo);

    // The synthesized signals fill the hop only; the rest of the frame gets the low band alone.
    const int n = std::min({result.GetSize(), lowBuf.GetSize(), frameLength});
    const int synthesized = std::min({n, phantomBuf.GetSize(), subBuf.GetSize()});
    double* r = result.Get();
    const double* low = lowBuf.Get();
    const double* phantom = phantomBuf.Get();
    const double* sub = subBuf.Get();
    for (int i = 0; i < synthesized; ++i)
        r[i] = (r[i] + (phantom[i] + low[i] * lowFactor)) + sub[i];
    // Adding +0 turns an exact -0 into +0, as adding the synthesizers' zero padding did.
    for (int i = synthesized; i < n; ++i)
        r[i] = (r[i] + low[i] * lowFactor) + 0.0;

    prevPhantomMix = phantomMix;
    prevSubMix = subMix;
}
