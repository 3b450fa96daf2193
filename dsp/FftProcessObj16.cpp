// SPDX-License-Identifier: MIT
#include "FftProcessObj16.h"

#include "BufferOps.h"
#include "ProcessObj.h"

#include <algorithm>

// Channels are built mains first, then side-chain channels, so side-chain input j lives at index
// mains + j. The geometry starts from the defaults and takes only the positive fields of
// geometry_.
FftProcessObj16::FftProcessObj16(const std::vector<ProcessObj*>& processObjs, int numChannels,
                                 int numScInputs, const StftGeometry& geometry_)
    : geometry(StftGeometry().MergedWith(geometry_))
{
    // Negative channel counts are clamped to zero; with zero mains every channel is a side-chain
    // channel.
    const int mains = numChannels > 0 ? numChannels : 0;
    this->numScInputs = numScInputs > 0 ? numScInputs : 0;
    const int total = mains + this->numScInputs;
    channels.reserve(static_cast<size_t>(total));
    for (int i = 0; i < total; ++i)
    {
        // Channels past the end of processObjs get a null processing object.
        ProcessObj* obj = i < static_cast<int>(processObjs.size()) ? processObjs[i] : nullptr;
        channels.push_back(std::make_unique<ProcessObjChannel>(obj, geometry));
        channels.back()->Configure(geometry);
    }
    // Partners are linked only when both groups exist; otherwise every main channel keeps no
    // partner.
    if (this->numScInputs > 0 && mains > 0)
    {
        for (int i = 0; i < mains; ++i)
        {
            // Example: with 3 mains and 2 side-chain inputs, mains 0 and 1 read channels 3 and 4,
            // and main 2 falls back to channel 3.
            const int sc = i < this->numScInputs ? i : 0;
            channels[static_cast<size_t>(i)]->SetSideChainPartner(
                channels[static_cast<size_t>(mains + sc)].get());
        }
    }
    // Reserved here so that the copies and pointer lists built on the block path usually reuse
    // this storage.
    blockIn.reserve(static_cast<size_t>(mains));
    blockScIn.reserve(static_cast<size_t>(this->numScInputs));
    mainPtrs.reserve(static_cast<size_t>(mains));
    partnerPtrs.reserve(static_cast<size_t>(mains));
}

FftProcessObj16::~FftProcessObj16() = default;

void FftProcessObj16::Configure(const StftGeometry& update)
{
    // Every geometry change resets the whole path, so buffered samples and latency restart from
    // empty.
    geometry = geometry.MergedWith(update);
    ResetState();
}

void FftProcessObj16::ResetState()
{
    for (auto& channel : channels)
        channel->Configure(geometry);
    for (MultichannelProcessObj* processor : multiProcessors)
        processor->Reset(geometry);
}

template <class Setter>
void FftProcessObj16::ForChannels(int channel, Setter set)
{
    // An index of -1, or any index that is not a channel, applies the setter to every channel,
    // side-chain channels included.
    if (channel >= 0 && channel < GetNumChannels())
    {
        set(*channels[static_cast<size_t>(channel)]);
        return;
    }
    for (auto& c : channels)
        set(*c);
}

void FftProcessObj16::SetMaxBlockSize(int frames)
{
    for (auto& c : channels)
        c->SetMaxBlockSize(frames);
}

void FftProcessObj16::SetAnalysisWindow(int channel, int type)
{
    ForChannels(channel, [type](ProcessObjChannel& c) { c.SetAnalysisWindowType(type); });
}

void FftProcessObj16::SetSynthesisWindow(int channel, int type)
{
    ForChannels(channel, [type](ProcessObjChannel& c) { c.SetSynthesisWindowType(type); });
}

void FftProcessObj16::SetKeepEnergy(int channel, bool flag)
{
    ForChannels(channel, [flag](ProcessObjChannel& c) { c.SetKeepEnergy(flag); });
}

void FftProcessObj16::SetNoTransform(int channel, bool flag)
{
    ForChannels(channel, [flag](ProcessObjChannel& c) { c.SetNoTransform(flag); });
}

void FftProcessObj16::SetSkipInverse(int channel, bool flag)
{
    ForChannels(channel, [flag](ProcessObjChannel& c) { c.SetSkipInverse(flag); });
}

bool FftProcessObj16::ProcessBlock(const ChannelList& in, const ChannelList* scIn, ChannelList* out)
{
    // Work on copies: the hooks may change the blocks, and out may be the very list in.
    if (!in.empty())
    {
        CopyChannels(blockIn, in);
    }
    else if (out)
    {
        // With no input but an output list, the input is silence with out's shape: copying out
        // gives the buffer count and length, and then zeroing clears the samples.
        CopyChannels(blockIn, *out);
        for (FwTypedBuf<double>& buf : blockIn)
            buf.Zero();
    }
    else
    {
        blockIn.clear();
    }
    // Every output buffer is asked for n samples, the length of the first input buffer.
    const int n = blockIn.empty() ? 0 : blockIn[0].GetSize();
    ChannelList* sc = nullptr;
    if (scIn)
    {
        // The side chain is copied as well, so hooks that change it do not touch the caller's
        // buffers.
        CopyChannels(blockScIn, *scIn);
        sc = &blockScIn;
    }

    AddSamples(blockIn, sc);

    if (!channels.empty())
    {
        const FwTypedBuf<double>& pending = *channels[0]->GetInputFifo();
        // Channel 0's FIFO gates the hops for all channels. A block may run several hops or none,
        // depending on how many samples are pending.
        while (pending.GetSize() >= geometry.bufferSize)
        {
            const int before = pending.GetSize();
            RunHop();
            // A hop that could not consume (no memory for the frame) must not spin forever.
            if (pending.GetSize() >= before)
                break;
        }
    }

    // With a null out the block only feeds input and hooks, and it always reports success.
    if (!out)
        return true;
    bool delivered = true;
    const int mains = GetNumMainChannels();
    // Only the first min(mains, out->size()) buffers are filled. Extra out buffers are left
    // untouched unless the block fails.
    for (int i = 0; i < mains && i < static_cast<int>(out->size()); ++i)
    {
        ProcessObjChannel& channel = *channels[static_cast<size_t>(i)];
        const bool got = channel.GetOutputSamples(&(*out)[static_cast<size_t>(i)], n);
        // A channel without input (short of samples at its last hop) is idle, not failing.
        if (!got && !channel.IsShortOfSamples())
            delivered = false;
    }
    // One failing channel silences every out buffer, so the channels never go out of step with
    // each other.
    if (!delivered)
    {
        for (FwTypedBuf<double>& buf : *out)
            buf.Zero();
    }
    return delivered;
}

void FftProcessObj16::RunHop()
{
    // Within each stage the channels run last to first, so that the side-chain channels,
    // which come last, are ready before the main channels read them.
    const auto stage = [this](void (ProcessObjChannel::*step)()) {
        for (size_t i = channels.size(); i-- > 0;)
            (channels[i].get()->*step)();
    };
    using MultiCall = void (FftProcessObj16::*)(const ChannelBufPtrs&, const ChannelBufPtrs*);
    // With no multichannel processors the stage is skipped entirely, so no pointer lists are
    // gathered on each hop.
    const auto multiStage = [this](auto pick, MultiCall call) {
        if (multiProcessors.empty())
            return;
        const ChannelBufPtrs* partners = GatherBuffers(pick);
        (this->*call)(mainPtrs, partners);
    };
    const auto fifo = [](ProcessObjChannel& c) { return c.GetInputFifo(); };
    const auto spectrum = [](ProcessObjChannel& c) { return c.GetSpectrum(); };
    const auto result = [](ProcessObjChannel& c) { return c.GetResult(); };

    // Channels hand their spectra to each other (side chains) and to the multichannel
    // processors, which may read every bin: the bins read are the most any reader reads.
    int binsRead = multiProcessors.empty() ? 0 : -1;
    // Example: bufferSize 2048 with oversampling 2 gives 4096 bins. An oversampling of 0 or less
    // counts as 1.
    const int bins = geometry.bufferSize * std::max(1, geometry.oversampling);
    for (const auto& c : channels)
    {
        const ProcessObj* obj = c->GetProcessObj();
        if (obj && binsRead >= 0)
            binsRead = std::max(binsRead, obj->SpectrumBinsRead(bins));
    }
    for (const auto& c : channels)
        c->SetSpectrumBinsRead(binsRead);

    // Each multichannel hook runs after all channels finish the preceding stage. Frame and window
    // hooks see the input FIFOs, transform and spectrum hooks see the spectra, and resynthesis
    // hooks see the results. Overlap-add and advance have no hook.
    stage(&ProcessObjChannel::StageFrame);
    multiStage(fifo, &FftProcessObj16::MultiAfterFrame);
    stage(&ProcessObjChannel::StageAnalysisWindow);
    multiStage(fifo, &FftProcessObj16::MultiAfterWindow);
    stage(&ProcessObjChannel::StageTransform);
    multiStage(spectrum, &FftProcessObj16::MultiAfterTransform);
    stage(&ProcessObjChannel::StageSpectrum);
    multiStage(spectrum, &FftProcessObj16::MultiAfterSpectrum);
    stage(&ProcessObjChannel::StageResynth);
    multiStage(result, &FftProcessObj16::MultiAfterResynth);
    stage(&ProcessObjChannel::StageSynthesisWindow);
    multiStage(result, &FftProcessObj16::MultiAfterWindowedResult);
    stage(&ProcessObjChannel::StageOverlapAdd);
    stage(&ProcessObjChannel::StageAdvance);
}

// The same pick is applied to each main channel and to its partner, so entry i of both lists
// refers to the same stage buffer of a pair.
template <class Pick>
const ChannelBufPtrs* FftProcessObj16::GatherBuffers(Pick pick)
{
    const int mains = GetNumMainChannels();
    mainPtrs.clear();
    partnerPtrs.clear();
    bool anyPartner = false;
    for (int i = 0; i < mains; ++i)
    {
        ProcessObjChannel& channel = *channels[static_cast<size_t>(i)];
        mainPtrs.push_back(pick(channel));
        ProcessObjChannel* partner = channel.GetSideChainPartner();
        // A main channel without a partner gets a null entry, which keeps both lists aligned by
        // index.
        partnerPtrs.push_back(partner ? pick(*partner) : nullptr);
        anyPartner = anyPartner || partner;
    }
    return anyPartner ? &partnerPtrs : nullptr;
}

// This and the other Multi hooks call every processor in the order it was added.
void FftProcessObj16::MultiAfterFrame(const ChannelBufPtrs& inFifos,
                                      const ChannelBufPtrs* scInFifos)
{
    for (MultichannelProcessObj* p : multiProcessors)
        p->AfterFrame(inFifos, scInFifos);
}

void FftProcessObj16::MultiAfterWindow(const ChannelBufPtrs& inFifos,
                                       const ChannelBufPtrs* scInFifos)
{
    for (MultichannelProcessObj* p : multiProcessors)
        p->AfterWindow(inFifos, scInFifos);
}

void FftProcessObj16::MultiAfterTransform(const ChannelBufPtrs& spectra,
                                          const ChannelBufPtrs* scSpectra)
{
    for (MultichannelProcessObj* p : multiProcessors)
        p->AfterTransform(spectra, scSpectra);
}

void FftProcessObj16::MultiAfterSpectrum(const ChannelBufPtrs& spectra,
                                         const ChannelBufPtrs* scSpectra)
{
    for (MultichannelProcessObj* p : multiProcessors)
        p->AfterSpectrum(spectra, scSpectra);
}

void FftProcessObj16::MultiAfterWindowedResult(const ChannelBufPtrs& results,
                                               const ChannelBufPtrs* scResults)
{
    for (MultichannelProcessObj* p : multiProcessors)
        p->AfterWindowedResult(results, scResults);
}

void FftProcessObj16::MultiAfterResynth(const ChannelBufPtrs& results,
                                        const ChannelBufPtrs* scResults)
{
    for (MultichannelProcessObj* p : multiProcessors)
        p->AfterResynth(results, scResults);
}

// Order matters. Per-channel OnInputBlock hooks run first, then the multichannel OnInputBlocks,
// and only then are the blocks appended, so any change a hook makes is what enters the FIFOs.
void FftProcessObj16::AddSamples(ChannelList& in, ChannelList* scIn)
{
    const int mains = GetNumMainChannels();
    // Input channels beyond the engine's main channels have nowhere to go.
    const int used = std::min(mains, static_cast<int>(in.size()));
    for (int i = 0; i < used; ++i)
    {
        ProcessObj* obj = channels[static_cast<size_t>(i)]->GetProcessObj();
        // Main i is given side-chain block i by position, not its partner's block, and null when
        // scIn is shorter.
        FwTypedBuf<double>* scBlock = (scIn && i < static_cast<int>(scIn->size()))
                                          ? &(*scIn)[static_cast<size_t>(i)]
                                          : nullptr;
        if (obj)
            obj->OnInputBlock(&in[static_cast<size_t>(i)], scBlock);
    }
    if (!multiProcessors.empty())
    {
        mainPtrs.clear();
        // The multichannel processors see every input buffer, including those beyond the main
        // channels.
        for (FwTypedBuf<double>& buf : in)
            mainPtrs.push_back(&buf);
        partnerPtrs.clear();
        if (scIn)
            for (FwTypedBuf<double>& buf : *scIn)
                partnerPtrs.push_back(&buf);
        for (MultichannelProcessObj* p : multiProcessors)
            p->OnInputBlocks(mainPtrs, scIn ? &partnerPtrs : nullptr);
    }
    for (int i = 0; i < used; ++i)
        channels[static_cast<size_t>(i)]->AddInput(in[static_cast<size_t>(i)]);
    if (scIn)
    {
        ChannelList& scBlocks = *scIn;
        // Side-chain blocks beyond numScInputs are dropped.
        const int scUsed = std::min(numScInputs, static_cast<int>(scBlocks.size()));
        for (int j = 0; j < scUsed; ++j)
            channels[static_cast<size_t>(mains + j)]->AddInput(scBlocks[static_cast<size_t>(j)]);
    }
}

void FftProcessObj16::AddSamplesAt(int firstChannel, const ChannelList& buffers)
{
    for (size_t j = 0; j < buffers.size(); ++j)
    {
        // The index is computed in long long so firstChannel + j cannot overflow. Indexes outside
        // the channels are skipped, and no input hooks run on this path.
        const long long index = static_cast<long long>(firstChannel) + static_cast<long long>(j);
        if (index >= 0 && index < GetNumChannels())
            channels[static_cast<size_t>(index)]->AddInput(buffers[j]);
    }
}

int FftProcessObj16::LatencyFor(int blockSize) const
{
    // With no channels the latency falls back to bufferSize; otherwise channel 0 decides for all.
    return channels.empty() ? geometry.bufferSize : channels[0]->LatencyFor(blockSize);
}

void FftProcessObj16::AddMultichannelProcessor(MultichannelProcessObj* processor)
{
    // A null processor is ignored. A processor added twice is called twice at each stage.
    if (processor)
        multiProcessors.push_back(processor);
}
