// SPDX-License-Identifier: MIT
#include "IAudioPlugin.h"

#include "HostIdentity.h"

#include <cctype>
#include <cstring>

namespace
{
// Reads a decimal integer the way "%d" does (leading white space, optional sign, digits) and
// saturates instead of overflowing; false when no digits follow.
bool ReadInt(const char*& p, int* out)
{
    // Leading white space is the same set isspace accepts in the C locale: space, tab, newline,
    // vertical tab, form feed and carriage return.
    const char* s = p;
    while (*s == ' ' || (*s >= '\t' && *s <= '\r'))
        ++s;
    bool negative = false;
    if (*s == '+' || *s == '-')
        negative = *s++ == '-';
    if (!std::isdigit(static_cast<unsigned char>(*s)))
        return false;
    // Digits are gathered in a 64-bit value and stop growing once it reaches 0x7fffffff, so
    // "99999999999" reads as 0x7fffffff and "-99999999999" as -0x7fffffff. The extra digits are
    // still consumed.
    long long v = 0;
    for (; std::isdigit(static_cast<unsigned char>(*s)); ++s)
        if (v < 0x7fffffffLL)
            v = v * 10 + (*s - '0');
    if (v > 0x7fffffffLL)
        v = 0x7fffffffLL;
    *out = static_cast<int>(negative ? -v : v);
    // The cursor moves only on success, so a caller can test the character that stopped the number
    // (the '-' in "2-2-0").
    p = s;
    return true;
}

// One token "A-B-K"; missing numbers count as 0, like a "%d-%d-%d" scan that stops early.
void ReadToken(const char* p, int* a, int* b, int* k)
{
    *a = *b = *k = 0;
    // Example: "2-2" gives a=2, b=2, k=0; "1" gives a=1, b=0, k=0; "x" leaves all three at 0.
    if (!ReadInt(p, a) || *p != '-')
        return;
    ++p;
    if (!ReadInt(p, b) || *p != '-')
        return;
    ++p;
    ReadInt(p, k);
}

// Grows the list with empty names up to index, so naming bus 1 first leaves bus 0 reading as empty
// text.
void SetName(FwPtrList<FwString>& names, int index, const char* text)
{
    while (names.GetSize() <= index)
        names.Add(new FwString(""));
    names.Get(index)->Set(text);
}

// Out of range gives empty text, because the list's Get returns null there, as GetParam relies on.
const char* NameAt(const FwPtrList<FwString>& names, int index)
{
    const FwString* s = names.Get(index);
    return s ? s->Get() : "";
}

// Calls fn for each existing channel first .. first + count - 1; indexes outside the list are
// ignored.
template <class Channel, class Fn>
void ForEachInRange(const FwPtrList<Channel>& channels, int first, int count, Fn fn)
{
    // The end is computed in 64 bits so a large first + count cannot overflow. A negative first
    // starts at 0.
    const long long end = static_cast<long long>(first) + count;
    for (long long i = first < 0 ? 0 : first; i < end && i < channels.GetSize(); ++i)
        fn(channels.Get(static_cast<int>(i)));
}

// As ForEachInRange for the connected channels only, numbering them: unconnected channels
// take no buffer from the caller's array.
template <class Channel, class Fn>
void ForEachConnected(const FwPtrList<Channel>& channels, int first, int count, Fn fn)
{
    // next counts connected channels only. Example: channel 0 unconnected, 1 and 2 connected, so
    // channel 1 takes buffers[0] and channel 2 takes buffers[1].
    int next = 0;
    ForEachInRange(channels, first, count, [&next, &fn](Channel* ch) {
        if (ch->connected)
            fn(ch, next++);
    });
}

void ConvertToFloat(const double* src, float* dest, int frames)
{
    for (int i = 0; i < frames; ++i)
        dest[i] = static_cast<float>(src[i]);
}
} // namespace

void IAudioPlugin::ParseChannelIOs(const char* channelIOString, FwPtrList<ChannelIO>* out)
{
    if (!channelIOString || !out)
        return;
    const char* p = channelIOString;
    while (*p == ' ')
        ++p;
    // Tokens are separated by spaces only. Trailing spaces end the loop at the terminator, and a
    // token without a following space is the last.
    while (*p != '\0')
    {
        int a, b, k;
        ReadToken(p, &a, &b, &k);
        // Counts no configuration can have (negative, or beyond any bus) are dropped rather
        // than turned into channel records.
        if (a >= 0 && b >= 0 && k >= 0 && a <= kMaxChannels && b <= kMaxChannels &&
            k <= kMaxChannels && a + k <= kMaxChannels)
        {
            ChannelIO* io = out->Add(new ChannelIO());
            // The total input count includes the side-chain. Example: "2-2-1" becomes nIn=3,
            // nOut=2, nSidechain=1, the side-chain being input 2.
            io->nIn = a + k;
            io->nOut = b;
            io->nSidechain = k;
        }
        p = std::strchr(p, ' ');
        if (!p)
            break;
        while (*p == ' ')
            ++p;
    }
}

bool IAudioPlugin::LegalIO(int nIn, int nOut) const
{
    for (int i = 0; i < channelIOs.GetSize(); ++i)
    {
        const ChannelIO* io = channelIOs.Get(i);
        // Any negative value acts as a wildcard, so LegalIO(-1, 2) is true when any configuration
        // has two outputs.
        if ((nIn < 0 || nIn == io->nIn) && (nOut < 0 || nOut == io->nOut))
            return true;
    }
    return false;
}

void IAudioPlugin::SetDefaultChannelLabels()
{
    const int nIn = NInChannels();
    const int nOut = NOutChannels();
    const int s = maxSidechainChannels;
    // m is the number of main inputs. Example: nIn=4, s=2 gives m=2, labelling channels 0 and 1 as
    // main L/R and 2 and 3 as sc L/R.
    const int m = nIn - s;
    // Under AU only bus names are set and channel labels are left alone; every other API labels
    // individual channels.
    if (api == kApiAU)
    {
        if (m > 0)
            NameInputBus(0, "main input");
        if (s > 0)
            NameInputBus(1, "sc input");
        if (nOut > 0)
            NameOutputBus(0, "output");
        return;
    }
    // Exactly one main input gets the unsuffixed label; with more than one main input, only the
    // first two are labelled.
    if (nIn == s + 1)
        LabelInputChannel(0, "main input");
    if (m > 1)
    {
        LabelInputChannel(0, "main input L");
        LabelInputChannel(1, "main input R");
    }
    if (s == 1)
        LabelInputChannel(nIn - 1, "sc input");
    else if (s == 2)
    {
        LabelInputChannel(nIn - 2, "sc input L");
        LabelInputChannel(nIn - 1, "sc input R");
    }
    if (nOut == 1)
        LabelOutputChannel(0, "output");
    else if (nOut == 2)
    {
        LabelOutputChannel(0, "output L");
        LabelOutputChannel(1, "output R");
    }
}

void IAudioPlugin::NameInputBus(int bus, const char* text)
{
    // Input buses are limited to index 0 (main) and 1 (side-chain), the two that
    // SetDefaultChannelLabels names.
    if (bus == 0 || bus == 1)
        SetName(inputBusNames, bus, text);
}

void IAudioPlugin::NameOutputBus(int bus, const char* text)
{
    if (bus >= 0 && bus < kMaxBuses)
        SetName(outputBusNames, bus, text);
}

const char* IAudioPlugin::GetInputBusName(int bus) const
{
    return NameAt(inputBusNames, bus);
}

const char* IAudioPlugin::GetOutputBusName(int bus) const
{
    return NameAt(outputBusNames, bus);
}

void IAudioPlugin::LabelInputChannel(int channel, const char* text)
{
    if (InChannel* ch = inChannels.Get(channel))
        ch->label.Set(text);
}

void IAudioPlugin::LabelOutputChannel(int channel, const char* text)
{
    if (OutChannel* ch = outChannels.Get(channel))
        ch->label.Set(text);
}

const char* IAudioPlugin::GetInputChannelLabel(int channel) const
{
    const InChannel* ch = inChannels.Get(channel);
    return ch ? ch->label.Get() : "";
}

const char* IAudioPlugin::GetOutputChannelLabel(int channel) const
{
    const OutChannel* ch = outChannels.Get(channel);
    return ch ? ch->label.Get() : "";
}

void IAudioPlugin::SetInputsConnected(int first, int count, bool connected)
{
    ForEachInRange(inChannels, first, count, [connected](InChannel* ch) {
        ch->connected = connected;
        if (!connected)
        {
            // A missing input is silence: the scratch still holds the last block
            // that was pulled into it, which would otherwise be heard again on every
            // later render.
            ch->scratch.Zero();
            *ch->src = ch->scratch.Get();
        }
    });
}

void IAudioPlugin::SetOutputsConnected(int first, int count, bool connected)
{
    ForEachInRange(outChannels, first, count, [connected](OutChannel* ch) {
        ch->connected = connected;
        if (!connected)
        {
            *ch->dest = ch->scratch.Get();
            ch->floatDest = nullptr;
        }
    });
}

void IAudioPlugin::BindInputBuffers(int first, int count, double* const* buffers)
{
    if (!buffers)
        return;
    ForEachConnected(inChannels, first, count,
                     [buffers](InChannel* ch, int next) { *ch->src = buffers[next]; });
}

void IAudioPlugin::BindInputBuffersFromFloat(int first, int count, const float* const* floatBuffers,
                                             int frames)
{
    if (!floatBuffers)
        return;
    ForEachConnected(inChannels, first, count, [floatBuffers, frames](InChannel* ch, int next) {
        const float* in = floatBuffers[next];
        double* scratch = ch->scratch.Get();
        // The scratch holds blockSize samples; a longer block is refused by
        // ProcessToFloat.
        const int n = frames < ch->scratch.GetSize() ? frames : ch->scratch.GetSize();
        for (int j = 0; j < n; ++j)
            scratch[j] = in ? static_cast<double>(in[j]) : 0.0;
        *ch->src = scratch;
    });
}

void IAudioPlugin::BindOutputBuffers(int first, int count, double* const* buffers)
{
    if (!buffers)
        return;
    ForEachConnected(outChannels, first, count, [buffers](OutChannel* ch, int next) {
        *ch->dest = buffers[next];
        ch->floatDest = nullptr;
    });
}

void IAudioPlugin::BindOutputBuffersToFloat(int first, int count, float* const* floatBuffers)
{
    if (!floatBuffers)
        return;
    ForEachConnected(outChannels, first, count, [floatBuffers](OutChannel* ch, int next) {
        *ch->dest = ch->scratch.Get();
        ch->floatDest = floatBuffers[next];
    });
}

bool IAudioPlugin::WriteOutputsToFloat(int frames)
{
    // Channel buffers hold blockSize samples: a longer block is not processed, and the host
    // hears silence instead of samples read past the buffers.
    const bool fits = frames <= blockSize;
    for (int i = 0; i < outChannels.GetSize(); ++i)
    {
        OutChannel* ch = outChannels.Get(i);
        // Outputs bound as double buffers have a null floatDest and are left as ProcessBlock wrote
        // them.
        if (!ch->connected || !ch->floatDest)
            continue;
        if (fits && *ch->dest)
            ConvertToFloat(*ch->dest, ch->floatDest, frames);
        else
            std::memset(ch->floatDest, 0, sizeof(float) * static_cast<size_t>(frames));
    }
    return fits;
}

void IAudioPlugin::ProcessToFloat(int frames)
{
    if (frames <= 0)
        return;
    if (frames <= blockSize)
    {
        // The bypass path's delay follows the input while processing runs, so that switching
        // bypass on continues the signal where processing left it.
        for (int i = 0; i < NOutChannels(); ++i)
            bypassDelay.Feed(i, BypassSource(i), frames);
        // For frames larger than blockSize ProcessBlock is skipped, and WriteOutputsToFloat then
        // writes silence to the host.
        ProcessBlock(inData.Get(), outData.Get(), frames);
    }
    WriteOutputsToFloat(frames);
}

const double* IAudioPlugin::BypassSource(int i) const
{
    const int nIn = NInChannels();
    // Outputs beyond the input count take input 0. Example: one input and two outputs feed both
    // outputs from input 0.
    return nIn > 0 ? inData[i < nIn ? i : 0] : nullptr;
}

void IAudioPlugin::BypassToFloat(int frames)
{
    if (frames <= 0)
        return;
    if (frames <= blockSize)
    {
        for (int i = 0; i < NOutChannels(); ++i)
        {
            double* out = outData[i];
            if (!out)
            {
                // An output with no buffer still feeds the delay, so its history stays continuous
                // for the next block that has a buffer.
                bypassDelay.Feed(i, BypassSource(i), frames);
                continue;
            }
            if (const double* in = BypassSource(i))
                bypassDelay.Process(i, in, out, frames);
            else
            {
                // With no input, zeros go into the delay in place, so the delayed tail of earlier
                // input still plays out.
                std::memset(out, 0, sizeof(double) * static_cast<size_t>(frames));
                bypassDelay.Process(i, out, out, frames);
            }
        }
    }
    WriteOutputsToFloat(frames);
}

bool IAudioPlugin::InputConnected(int index) const
{
    const InChannel* ch = inChannels.Get(index);
    return ch && ch->connected && !ch->sidechainDuplicate;
}

bool IAudioPlugin::OutputConnected(int index) const
{
    const OutChannel* ch = outChannels.Get(index);
    return ch && ch->connected;
}

bool IAudioPlugin::IsSidechainDuplicate(int index) const
{
    const InChannel* ch = inChannels.Get(index);
    return ch && ch->sidechainDuplicate;
}

void IAudioPlugin::CheckSidechainDuplicate(int frames)
{
    // Only Logic is checked, and only blocks that fit the channel buffers are compared.
    if (GetHost() != kHostLogic || frames <= 0 || frames > blockSize)
        return;
    const int s = maxSidechainChannels;
    // f is the number of main inputs and also the index of the first side-chain input. Example:
    // nIn=4, s=2 gives f=2, comparing input 0 with 2 and input 1 with 3.
    const int f = NInChannels() - s;
    if (f < 1 || s <= 0)
        return;
    const size_t bytes = sizeof(double) * static_cast<size_t>(frames);
    const double* main0 = inData[0];
    const double* side0 = inData[f];
    if (!main0 || !side0)
        return;
    // The comparison is bitwise over the whole block. A duplicate flag makes InputConnected report
    // the channel as unconnected.
    inChannels.Get(f)->sidechainDuplicate = std::memcmp(main0, side0, bytes) == 0;
    if (f >= 2 && s >= 2)
    {
        const double* main1 = inData[1];
        const double* side1 = inData[f + 1];
        if (main1 && side1)
            inChannels.Get(f + 1)->sidechainDuplicate = std::memcmp(main1, side1, bytes) == 0;
    }
}

void IAudioPlugin::SetHost(const char* text, int versionVal)
{
    host = LookUpHost(text);
    hostVersion = versionVal;
}

const char* IAudioPlugin::GetHostName()
{
    // The host goes through the virtual GetHost, so a binding that identifies the host on first
    // use does so before the name is looked up.
    return HostDisplayName(GetHost());
}

const char* IAudioPlugin::GetApiString() const
{
    return ApiName(api);
}
