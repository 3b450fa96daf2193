// SPDX-License-Identifier: MIT
#pragma once

#include "FftProcessObj16.h"
#include "NumericConstants.h"
#include "ProcessObj.h"
#include "Subra.h"

#include <cmath>
#include <map>
#include <memory>
#include <vector>

/// Plays the host for a Subra instance built on the test binding: it connects channels, sets
/// the rate and the largest block, sets parameters and initialises as a host does, and renders
/// whole signals in blocks of a chosen size.
class SubraHarness
{
public:
    using Signal = std::vector<double>;

    struct Setup
    {
        double sampleRate = 44100.0;
        int maxBlock = 4096;
        int nIn = 2;
        int nOut = 2;
        /// Parameter values set before the host's initialisation pushes them all.
        std::map<int, double> params;
    };

    explicit SubraHarness(const Setup& setup) : plugin(new Subra(TestInstanceInfo{}))
    {
        plugin->SetConnections(setup.nIn, setup.nOut);
        plugin->ChangeSampleRate(setup.sampleRate);
        plugin->ChangeBlockSize(setup.maxBlock);
        for (const auto& p : setup.params)
            plugin->GetParam(p.first)->SetValueClamped(p.second);
        plugin->Initialize();
    }

    /// Sets one parameter as a host does while playing.
    void Set(int index, double value)
    {
        plugin->GetParam(index)->SetValueClamped(value);
        plugin->HandleParamChange(index);
    }

    /// Renders the channels in blocks of `block` samples and returns the output channels.
    std::vector<Signal> Render(const std::vector<Signal>& in, int block, int nOut = 2)
    {
        const size_t n = in.empty() ? 0 : in[0].size();
        std::vector<Signal> out(static_cast<size_t>(nOut), Signal(n, 0.0));
        std::vector<Signal> inCopy = in;
        for (size_t pos = 0; pos < n; pos += static_cast<size_t>(block))
        {
            const int frames = static_cast<int>(std::min<size_t>(block, n - pos));
            std::vector<double*> inPtrs, outPtrs;
            for (Signal& s : inCopy)
                inPtrs.push_back(s.data() + pos);
            for (Signal& s : out)
                outPtrs.push_back(s.data() + pos);
            plugin->RenderDouble(inPtrs.data(), outPtrs.data(), frames);
        }
        return out;
    }

    std::unique_ptr<Subra> plugin;
};

/// The STFT engine alone, configured as the plugin configures it, with processors that add
/// nothing: what ZT Subra must output when its mixes are zero and its gain is 0 dB.
class BareEngine
{
public:
    BareEngine(int bufferSize, double sampleRate, int channels)
    {
        std::vector<ProcessObj*> raw;
        for (int c = 0; c < channels; ++c)
        {
            objs.emplace_back(new ProcessObj({bufferSize, 4, 1, sampleRate}));
            raw.push_back(objs.back().get());
        }
        engine.reset(new FftProcessObj16(raw, channels, 0, {bufferSize, 4, 1, sampleRate}));
        engine->SetSkipInverse(-1, true);
        engine->SetAnalysisWindow(-1, kWindowHann);
        engine->SetSynthesisWindow(-1, kWindowHann);
        engine->SetKeepEnergy(-1, false);
    }

    /// Renders whole signals in blocks of `block` samples.
    std::vector<SubraHarness::Signal> Render(const std::vector<SubraHarness::Signal>& in, int block)
    {
        const size_t n = in[0].size();
        std::vector<SubraHarness::Signal> out(in.size(), SubraHarness::Signal(n, 0.0));
        for (size_t pos = 0; pos < n; pos += static_cast<size_t>(block))
        {
            const int frames = static_cast<int>(std::min<size_t>(block, n - pos));
            ChannelList inList(in.size()), outList(in.size());
            for (size_t c = 0; c < in.size(); ++c)
            {
                inList[c].Resize(frames);
                outList[c].Resize(frames);
                std::copy(in[c].begin() + static_cast<long>(pos),
                          in[c].begin() + static_cast<long>(pos) + frames, inList[c].Get());
            }
            ChannelList noSidechain;
            engine->ProcessBlock(inList, &noSidechain, &outList);
            for (size_t c = 0; c < in.size(); ++c)
                std::copy(outList[c].Get(), outList[c].Get() + frames,
                          out[c].begin() + static_cast<long>(pos));
        }
        return out;
    }

private:
    std::vector<std::unique_ptr<ProcessObj>> objs;
    std::unique_ptr<FftProcessObj16> engine;
};

/// A sum of sines, deterministic: {frequency, amplitude} pairs.
inline SubraHarness::Signal MakeTones(const std::vector<std::pair<double, double>>& tones,
                                      double sampleRate, size_t n, double phase = 0.0)
{
    SubraHarness::Signal s(n, 0.0);
    for (size_t i = 0; i < n; ++i)
        for (const auto& t : tones)
            s[i] += t.second *
                    std::sin(2.0 * kPi * t.first * static_cast<double>(i) / sampleRate + phase);
    return s;
}
