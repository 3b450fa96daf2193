// SPDX-License-Identifier: MIT
// The block path of ZT Subra: channel collection, fade-in, mono fold, engine, output gain.
#include "Subra.h"

#include "BufferOps.h"
#include "FftProcessObj16.h"
#include "ParamSmoother.h"
#include "ScopedFlushDenormals.h"

#include <algorithm>
#include <cstring>

namespace
{
/// Sets the list to n channels. Channels taken off wait in spares with their storage, and new
/// channels come from there first, so switching mono mode on and off does not allocate.
void SetChannelCount(ChannelList& list, ChannelList& spares, size_t n)
{
    while (list.size() > n)
    {
        spares.push_back(std::move(list.back()));
        list.pop_back();
    }
    while (list.size() < n)
    {
        if (spares.empty())
        {
            list.emplace_back();
        }
        else
        {
            list.push_back(std::move(spares.back()));
            spares.pop_back();
        }
    }
}

/// Copies a host channel into buf. A NaN or infinite sample enters as silence: one of them
/// would otherwise stay in the recursive filters and the smoothed gain until the next reset.
void CopyHostChannel(FwTypedBuf<double>& buf, const double* src, int frames)
{
    if (!buf.Resize(frames))
        throw std::bad_alloc();
    double* dst = buf.Get();
    // x - x is 0 exactly for finite x and NaN otherwise: a test the compiler can vectorize.
    for (int i = 0; i < frames; ++i)
        dst[i] = src[i] - src[i] == 0.0 ? src[i] : 0.0;
}
} // namespace

void Subra::CollectChannelBuffers(double** inputs, double** outputs, int frameCount)
{
    const int nMainInputs = NInChannels() - NSidechainChannels();
    const double* mainIn[2] = {nullptr, nullptr};
    const double* scIn[2] = {nullptr, nullptr};
    size_t nIn = 0, nSc = 0, nOut = 0;

    for (int i = 0; i < 2; ++i)
    {
        if (i < nMainInputs && InputConnected(i) && inputs && inputs[i])
            mainIn[nIn++] = inputs[i];
        const int sc = nMainInputs + i;
        if (i < NSidechainChannels() && InputConnected(sc) && inputs && inputs[sc])
            scIn[nSc++] = inputs[sc];
        if (OutputConnected(i) && outputs && outputs[i])
            ++nOut;
    }

    // Without any input the engine runs on silence for the outputs it feeds, so that its tail
    // plays out and the output then falls silent, rather than keeping an earlier block.
    const size_t nSilent =
        nIn == 0 ? std::min(nOut, static_cast<size_t>(std::max(nMainInputs, 0))) : 0;
    SetChannelCount(inBufs, spareBufs, nIn + nSilent);
    SetChannelCount(scBufs, spareBufs, nSc);
    SetChannelCount(outBufs, spareBufs, nOut);
    for (size_t i = 0; i < nIn; ++i)
        CopyHostChannel(inBufs[i], mainIn[i], frameCount);
    for (size_t i = nIn; i < nIn + nSilent; ++i)
    {
        if (!inBufs[i].Resize(frameCount))
            throw std::bad_alloc();
        Zero(inBufs[i]);
    }
    for (size_t i = 0; i < nSc; ++i)
        CopyHostChannel(scBufs[i], scIn[i], frameCount);
    // The engine overwrites every output sample, so the outputs only take the block's length.
    for (size_t i = 0; i < nOut; ++i)
        if (!outBufs[i].Resize(frameCount))
            throw std::bad_alloc();
}

void Subra::CopyToHostOutputs(double** outputs, int frameCount)
{
    for (size_t i = 0; i < outBufs.size(); ++i)
    {
        double* dst = outputs[i];
        if (dst && outBufs[i].GetSize() == frameCount)
            std::memcpy(dst, outBufs[i].Get(), sizeof(double) * static_cast<size_t>(frameCount));
    }
}

void Subra::ProcessBlock(double** inputs, double** outputs, int frameCount)
{
    if (frameCount <= 0)
        return;
    ScopedFlushDenormals flushDenormals;

    ResetOnTransportStart();
    if (monoOutChanged)
    {
        HandleReset();
        monoOutChanged = false;
    }
    CheckSidechainDuplicate(frameCount);

    CollectChannelBuffers(inputs, outputs, frameCount);
    if (inBufs.empty() || outBufs.empty())
        return;

    restarter.Apply(inBufs);

    const size_t originalOutCount = outBufs.size();
    if (monoOut)
    {
        if (inBufs.size() == 2)
        {
            AverageStereo(inBufs[0], inBufs[0], inBufs[1]);
            SetChannelCount(inBufs, spareBufs, 1);
        }
        if (outBufs.size() == 2)
            SetChannelCount(outBufs, spareBufs, 1);
    }

    fftObj->ProcessBlock(inBufs, &scBufs, &outBufs);

    // The gain moves per sample, so an OutGain change never steps within a block.
    double* left = outBufs[0].Get();
    double* right = outBufs.size() >= 2 ? outBufs[1].Get() : nullptr;
    // A settled gain stays put at every step: one step, then one factor for the whole block.
    const int gliding = outGainSmoother->IsSettled() ? 1 : frameCount;
    for (int i = 0; i < gliding; ++i)
    {
        outGainSmoother->Step();
        const double g = outGainSmoother->Get();
        left[i] *= g;
        if (right)
            right[i] *= g;
    }
    const double g = outGainSmoother->Get();
    for (int i = gliding; i < frameCount; ++i)
        left[i] *= g;
    for (int i = gliding; right && i < frameCount; ++i)
        right[i] *= g;

    if (monoOut && originalOutCount == 2)
    {
        SetChannelCount(outBufs, spareBufs, 2);
        CopyBuf(outBufs[1], outBufs[0]);
    }

    CopyToHostOutputs(outputs, frameCount);
}
