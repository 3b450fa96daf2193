// SPDX-License-Identifier: MIT
// Builds a plugin from an arbitrary channel string and runs a block through it.
#include "FuzzPlugin.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    // The raw fuzz input serves as the channel I/O string.
    FuzzPlugin plugin(1, text.c_str());

    for (int i = 0; i < plugin.NChannelIO(); ++i)
    {
        const IAudioPlugin::ChannelIO* io = plugin.GetChannelIO(i);
        // Each configuration must have non-negative counts, a sidechain no larger than its inputs,
        // and counts within the plugin's totals, and it must be accepted by LegalIO.
        if (io->nIn < 0 || io->nOut < 0 || io->nSidechain < 0 || io->nSidechain > io->nIn ||
            io->nIn > plugin.NInChannels() || io->nOut > plugin.NOutChannels() ||
            !plugin.LegalIO(io->nIn, io->nOut))
            std::abort();
    }
    if (plugin.NInChannels() > IAudioPlugin::kMaxChannels ||
        plugin.NOutChannels() > IAudioPlugin::kMaxChannels)
        std::abort();
    plugin.SetDefaultChannelLabels();

    // The block size is set before rendering; RenderDouble would skip any block longer than this.
    const int frames = 8;
    plugin.SetBlockSize(frames);
    plugin.SetConnections(plugin.NInChannels(), plugin.NOutChannels());
    std::vector<float> samples(static_cast<size_t>(frames), 0.5f);
    std::vector<std::vector<float>> outs(static_cast<size_t>(plugin.NOutChannels()),
                                         std::vector<float>(static_cast<size_t>(frames)));
    // Every input channel points at the same buffer of 0.5 samples.
    std::vector<const float*> inPtrs(static_cast<size_t>(plugin.NInChannels()), samples.data());
    std::vector<float*> outPtrs;
    for (auto& o : outs)
        outPtrs.push_back(o.data());
    plugin.RenderFloat(inPtrs.data(), outPtrs.data(), frames);
    // The second render takes the bypass path with the same buffers.
    plugin.SetBypassed(true);
    plugin.RenderFloat(inPtrs.data(), outPtrs.data(), frames);
    plugin.CheckSidechainDuplicate(frames);
    return 0;
}
