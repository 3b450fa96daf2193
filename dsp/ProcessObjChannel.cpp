// SPDX-License-Identifier: MIT
#include "ProcessObjChannel.h"

#include "BufferOps.h"
#include "Fft.h"
#include "ProcessObj.h"
#include "Windows.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace
{
// Grows the buffer's storage to hold n values without changing its contents or length, so that
// the hop loop later finds the room it needs.
void Reserve(FwTypedBuf<double>& buf, int n)
{
    const int length = buf.GetSize();
    if (n > length && buf.Resize(n))
        buf.Resize(length);
}

// Gives buf storage for room values (or what it holds, if more) with its values kept: unlike a
// Resize this also gives memory back. Without the memory buf stays as it is.
void FitStorage(FwTypedBuf<double>& buf, int room)
{
    const int held = buf.GetSize();
    FwTypedBuf<double> fresh;
    if (!fresh.Resize(std::max(room, held)))
        return;
    if (held > 0)
        std::memcpy(fresh.Get(), buf.Get(), sizeof(double) * static_cast<size_t>(held));
    fresh.Resize(held);
    buf = std::move(fresh);
}

// buf = n zeros.
void MakeZeros(FwTypedBuf<double>& buf, int n)
{
    buf.Resize(n);
    buf.Zero();
}

// Multiplies the first values of buf by the window, as far as both reach.
void ApplyWindow(FwTypedBuf<double>& buf, const FwTypedBuf<double>& window)
{
    const int n = std::min(buf.GetSize(), window.GetSize());
    double* d = buf.Get();
    const double* w = window.Get();
    for (int i = 0; i < n; ++i)
        d[i] *= w[i];
}
} // namespace

ProcessObjChannel::ProcessObjChannel(ProcessObj* processObj, const StftGeometry& geometry_)
    : processObj(processObj), geometry(geometry_), hopSize(geometry_.bufferSize),
      latency(geometry_.bufferSize), latencyLeft(geometry_.bufferSize)
{}

void ProcessObjChannel::Configure(const StftGeometry& geometry_)
{
    geometry = geometry_;
    latency = FrameSize();
    ResetState();
}

void ProcessObjChannel::ResetState()
{
    const int n = FrameSize();
    const int m = n * Oversampling();
    // A hop of at least one sample: an overlap beyond the frame length would otherwise stall
    // the hop loop.
    hopSize = std::max(1, geometry.overlap > 0 ? n / geometry.overlap : n);

    BuildWindows();

    inputFifo.Resize(0);
    Reserve(inputFifo, InputRoom());
    MakeZeros(resultBuf, n);
    Reserve(resultBuf, m);
    // The accumulator is a ring of the N places the frames are added into, oversampled or not:
    // each hop takes out its oldest values and clears their places for the next frame's end.
    MakeZeros(overlapAddBuf, n);
    accStart = 0;
    outputFifo.Resize(0);
    Reserve(outputFifo, OutputRoom());
    MakeZeros(spectrumBuf, 2 * m);
    Reserve(frameBuf, m);
    Reserve(fftWork, 2 * m);
    Reserve(hopBuf, hopSize);

    if (processObj)
        processObj->Configure(geometry);

    latencyLeft = latency;
    notEnoughSamples = false;
}

int ProcessObjChannel::InputRoom() const
{
    // Hops run while a frame's worth is waiting, so fewer than N samples wait for the next block.
    return maxBlock > 0 ? FrameSize() - 1 + maxBlock : 2 * FrameSize() * Oversampling();
}

int ProcessObjChannel::OutputRoom() const
{
    // Each block takes out as much as it brought in once the latency has passed, and the hops
    // never run more than one hop ahead of that.
    return maxBlock > 0 ? maxBlock + hopSize : 2 * FrameSize() * Oversampling();
}

void ProcessObjChannel::SetMaxBlockSize(int frames)
{
    maxBlock = std::max(0, frames);
    FitStorage(inputFifo, InputRoom());
    FitStorage(outputFifo, OutputRoom());
}

void ProcessObjChannel::SetAnalysisWindowType(int type)
{
    analysisWindowType = type;
    windowsDirty = true;
}

void ProcessObjChannel::SetSynthesisWindowType(int type)
{
    synthesisWindowType = type;
    windowsDirty = true;
}

void ProcessObjChannel::BuildWindows()
{
    const int n = FrameSize();
    const int overlap = geometry.overlap;
    int a = analysisWindowType;
    int s = synthesisWindowType;
    double power = 1.0;
    if (a == kWindowHannPow || s == kWindowHannPow)
    {
        if (a == kWindowHannPow)
            a = kWindowHann;
        if (s == kWindowHannPow)
            s = kWindowHann;
        // Each window takes its share of the overlap, so their product still overlap-adds
        // to a constant.
        if (overlap >= 2)
            power = overlap * 0.25;
    }

    if (a == kWindowHann)
        MakeHannPow(n, analysisWindow, power);
    else
        MakeConstant(n, analysisWindow, 1.0);

    if (s == kWindowHann)
    {
        MakeHannPow(n, synthesisWindow, power);
        if (a == kWindowRectangular)
        {
            NormalizeOverlapAdd(synthesisWindow, overlap);
        }
        else if (a == kWindowHann && overlap >= 2)
        {
            // The gain that matters is that of the two windows' product, formed for a moment
            // in the synthesis window's own storage rather than in a buffer kept for it.
            MakeHannPow(n, synthesisWindow, 2.0 * power);
            const double gain = OverlapAddGain(synthesisWindow, overlap);
            MakeHannPow(n, synthesisWindow, power);
            if (gain > 0.0)
                DivideBy(synthesisWindow, gain);
        }
    }
    else
    {
        MakeConstant(n, synthesisWindow, 1.0);
        if (a == kWindowHann)
            NormalizeOverlapAdd(analysisWindow, overlap);
        if (a == kWindowRectangular)
            NormalizeOverlapAdd(synthesisWindow, overlap);
    }
    windowsDirty = false;
}

FwTypedBuf<double>* ProcessObjChannel::PartnerFrame() const
{
    return sideChainPartner ? &sideChainPartner->frameBuf : nullptr;
}

FwTypedBuf<double>* ProcessObjChannel::PartnerSpectrum() const
{
    return sideChainPartner ? &sideChainPartner->spectrumBuf : nullptr;
}

FwTypedBuf<double>* ProcessObjChannel::PartnerResult() const
{
    return sideChainPartner ? &sideChainPartner->resultBuf : nullptr;
}

void ProcessObjChannel::AddInput(const FwTypedBuf<double>& block)
{
    Append(inputFifo, block.Get(), block.GetSize());
}

void ProcessObjChannel::StageFrame()
{
    const int n = FrameSize();
    if (n < 1 || inputFifo.GetSize() < n)
    {
        notEnoughSamples = true;
        return;
    }
    notEnoughSamples = false;
    // The FIFO is consumed only at the end of the hop.
    if (!frameBuf.Resize(n))
    {
        notEnoughSamples = true;
        return;
    }
    std::memcpy(frameBuf.Get(), inputFifo.Get(), sizeof(double) * static_cast<size_t>(n));
    if (processObj)
        processObj->OnRawFrame(&frameBuf, PartnerFrame());
}

void ProcessObjChannel::StageAnalysisWindow()
{
    if (notEnoughSamples)
        return;
    if (windowsDirty)
        BuildWindows();
    ApplyWindow(frameBuf, analysisWindow);
    if (processObj)
        processObj->OnWindowedFrame(&frameBuf, PartnerFrame());
}

void ProcessObjChannel::StageTransform()
{
    if (notEnoughSamples)
        return;
    const int os = Oversampling();
    frameLevel = keepEnergy ? MeanAbs(frameBuf) : 0.0;
    if (os > 1)
        ResizeZeroPad(frameBuf, FrameSize() * os);
    if (noTransform)
        return;

    const int m = frameBuf.GetSize();
    if (!spectrumBuf.Resize(2 * m) || !fftWork.Resize(2 * m))
    {
        spectrumBuf.Zero();
        return;
    }
    if (IsSilent(frameBuf))
    {
        spectrumBuf.Zero();
        return;
    }
    const double* frame = frameBuf.Get();
    double* work = fftWork.Get();
    // Scaled so that the spectrum is the DFT divided by the frame length N. For a power of two
    // m, multiplying by 1/m is exact and gives the very same numbers as dividing by m.
    const bool powerOfTwo = (m & (m - 1)) == 0;
    const double reciprocal = 1.0 / m;
    for (int i = 0; i < m; ++i)
    {
        work[2 * i] = (powerOfTwo ? frame[i] * reciprocal : frame[i] / m) * os;
        work[2 * i + 1] = 0.0;
    }
    // Bins are worked out and put in order only as far as anyone reads them (all of them for
    // the inverse).
    const int inOrder = skipInverse && spectrumBinsRead >= 0 ? std::min(m, spectrumBinsRead) : m;
    if (inOrder < m)
        FftLowBins(work, m, inOrder);
    else
        Fft(work, m, false);
    double* spectrum = spectrumBuf.Get();
    const std::uint32_t* perm = FftPermRun(m);
    for (int k = 0; k < inOrder; ++k)
    {
        const int p = perm ? static_cast<int>(perm[k]) : k;
        spectrum[2 * k] = work[2 * p];
        spectrum[2 * k + 1] = work[2 * p + 1];
    }
}

void ProcessObjChannel::StageSpectrum()
{
    if (notEnoughSamples || noTransform)
        return;
    if (processObj)
        processObj->OnSpectrum(&spectrumBuf, PartnerSpectrum());
}

void ProcessObjChannel::StageResynth()
{
    if (notEnoughSamples)
        return;
    // Without a transform there is no spectrum of this frame to invert, so the windowed frame
    // itself goes on, as with skipInverse. Nothing reads the frame again before the next hop
    // fills it anew, so the two buffers trade places instead of copying.
    if (skipInverse || noTransform)
    {
        resultBuf.Swap(frameBuf);
    }
    else
    {
        const int m = spectrumBuf.GetSize() / 2;
        if (!resultBuf.Resize(m) || !fftWork.Resize(2 * m))
        {
            resultBuf.Zero();
        }
        else if (IsSilentComplex(spectrumBuf))
        {
            resultBuf.Zero();
        }
        else
        {
            const double* spectrum = spectrumBuf.Get();
            double* work = fftWork.Get();
            const std::uint32_t* perm = FftPermRun(m);
            for (int k = 0; k < m; ++k)
            {
                const int p = perm ? static_cast<int>(perm[k]) : k;
                work[2 * p] = spectrum[2 * k];
                work[2 * p + 1] = spectrum[2 * k + 1];
            }
            Fft(work, m, true);
            const int os = Oversampling();
            double* result = resultBuf.Get();
            for (int i = 0; i < m; ++i)
                result[i] = work[2 * i] / os;
        }
    }
    if (processObj)
        processObj->OnResynthFrame(&resultBuf, PartnerResult());
}

void ProcessObjChannel::StageSynthesisWindow()
{
    if (notEnoughSamples)
        return;
    if (keepEnergy)
    {
        const double level = MeanAbs(resultBuf);
        const double factor = level > 0.0 ? frameLevel / level : 1.0;
        if (geometry.overlap > 1)
            Scale(resultBuf, factor);
    }
    if (processObj)
        processObj->OnResultPreWindow(&resultBuf, PartnerResult());
    if (windowsDirty)
        BuildWindows();
    ApplyWindow(resultBuf, synthesisWindow);
}

void ProcessObjChannel::StageOverlapAdd()
{
    if (notEnoughSamples)
        return;
    if (processObj)
        processObj->OnResultPreOverlapAdd(&resultBuf, PartnerResult());
    const int n = FrameSize();
    if (resultBuf.GetSize() >= n && overlapAddBuf.GetSize() >= n)
    {
        // The accumulator is a ring whose oldest value sits at accStart.
        double* acc = overlapAddBuf.Get();
        const double* result = resultBuf.Get();
        const int toEnd = n - accStart;
        for (int i = 0; i < toEnd; ++i)
            acc[accStart + i] += result[i];
        for (int i = toEnd; i < n; ++i)
            acc[i - toEnd] += result[i];
    }
}

void ProcessObjChannel::StageAdvance()
{
    if (notEnoughSamples)
        return;
    RemoveFront(inputFifo, hopSize);
    const int length = overlapAddBuf.GetSize();
    if (length < FrameSize() || hopSize > length)
        return;
    if (!hopBuf.Resize(hopSize))
        return;
    // The hop is the ring's oldest values, in two pieces where it wraps. Their places are
    // cleared and become the end of the ring, where the next frame's last values go.
    double* acc = overlapAddBuf.Get();
    const int n = FrameSize();
    const size_t first = static_cast<size_t>(std::min(hopSize, n - accStart));
    const size_t second = static_cast<size_t>(hopSize) - first;
    std::memcpy(hopBuf.Get(), acc + accStart, sizeof(double) * first);
    std::memcpy(hopBuf.Get() + first, acc, sizeof(double) * second);
    std::memset(acc + accStart, 0, sizeof(double) * first);
    std::memset(acc, 0, sizeof(double) * second);
    accStart = (accStart + hopSize) % n;
    if (processObj)
        processObj->OnOutputHop(&hopBuf);
    Append(outputFifo, hopBuf.Get(), hopBuf.GetSize());
}

bool ProcessObjChannel::GetOutputSamples(FwTypedBuf<double>* out, int n)
{
    if (n < 0)
        n = 0;
    const int left = latencyLeft;
    const int available = outputFifo.GetSize();
    if (left >= n)
    {
        if (out)
            MakeZeros(*out, n);
        latencyLeft = std::max(0, left - n);
        return false;
    }
    if (left == 0 && available >= n)
    {
        if (out && out->Resize(n))
            std::memcpy(out->Get(), outputFifo.Get(), sizeof(double) * static_cast<size_t>(n));
        RemoveFront(outputFifo, n);
        return true;
    }
    const int k = std::max(0, n - left);
    if (!out)
        return false;
    MakeZeros(*out, n);
    if (k > available || out->GetSize() < n)
        return false;
    // The end of the latency's silence falls inside this block.
    std::memcpy(out->Get() + left, outputFifo.Get(), sizeof(double) * static_cast<size_t>(k));
    RemoveFront(outputFifo, k);
    latencyLeft = 0;
    return true;
}

int ProcessObjChannel::LatencyFor(int /*blockSize*/) const
{
    return latency;
}
