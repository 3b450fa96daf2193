// SPDX-License-Identifier: MIT
// Render cost through the binding: the test plugin's block (a delay and a gain, so the figure is
// mostly the binding's own work: dispatch, input pull, float conversion) called directly and
// through AudioUnitRender, reaching the unit through its Component Manager entry or through the
// plug-in interface of its audio component factory, and the ZT Subra component rendered through
// the host library.
#include "AuTestPlugin.h"

#include "AuHost.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

IAudioPluginAU* CreatePlugin()
{
    IAudioPluginAU::InstanceInfo info;
    info.bundleID.Set("com.tarnwig.audiounit.test");
    return new AuTestPlugin(info);
}

namespace
{

ComponentResult Entry(ComponentParameters* params, Handle storage)
{
    return IAudioPluginAUEntry(params, storage);
}

Component TestComponent()
{
    static Component c = [] {
        ComponentDescription d{kAudioUnitType_Effect, 0x62656e63 /* 'benc' */, 0x54727767, 0, 0};
        return RegisterComponent(&d, Entry, 0, nullptr, nullptr, nullptr);
    }();
    return c;
}

AudioComponent TestFactoryComponent()
{
    static AudioComponent c = [] {
        AudioComponentDescription d{kAudioUnitType_Effect, 0x62656e66 /* 'benf' */, 0x54727767, 0,
                                    0};
        return AudioComponentRegister(&d, nullptr, 0, IAudioPluginAUFactory);
    }();
    return c;
}

OSStatus Silence(const AudioTimeStamp&, UInt32, float* const* ch, UInt32 n, UInt32 frames)
{
    for (UInt32 c = 0; c < n; ++c)
        std::fill(ch[c], ch[c] + frames, 0.25f);
    return noErr;
}

void RenderLoop(benchmark::State& state, Component component)
{
    const UInt32 frames = static_cast<UInt32>(state.range(0));
    AuInstance unit(component);
    unit.SetFormat(48000.0, 2, 2);
    unit.SetMaxFramesPerSlice(frames);
    unit.Initialize();
    unit.SetInputProvider(Silence);
    std::vector<float> l(frames), r(frames);
    float* outs[2] = {l.data(), r.data()};
    for (auto _ : state)
    {
        unit.Render(outs, 2, frames);
        benchmark::DoNotOptimize(l.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * frames);
}

void BM_TestPluginThroughRender(benchmark::State& state)
{
    RenderLoop(state, TestComponent());
}

void BM_TestPluginThroughFactoryRender(benchmark::State& state)
{
    RenderLoop(state, TestFactoryComponent());
}

void BM_TestPluginProcessBlock(benchmark::State& state)
{
    const int frames = static_cast<int>(state.range(0));
    AuTestPlugin plugin{IAudioPluginAU::InstanceInfo()};
    std::vector<double> inL(static_cast<size_t>(frames), 0.25), inR = inL, outL(inL), outR(inL);
    double* ins[2] = {inL.data(), inR.data()};
    double* outs[2] = {outL.data(), outR.data()};
    plugin.SetInputsConnected(0, 2, true);
    plugin.SetOutputsConnected(0, 2, true);
    for (auto _ : state)
    {
        plugin.ProcessBlock(ins, outs, frames);
        benchmark::DoNotOptimize(outL.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * frames);
}

#ifdef SUBRA_AU_BUNDLE_PATH
void BM_SubraComponentThroughRender(benchmark::State& state)
{
    static std::unique_ptr<AuBundle> bundle = AuBundle::Load(SUBRA_AU_BUNDLE_PATH);
    RenderLoop(state, bundle->GetComponent());
}
BENCHMARK(BM_SubraComponentThroughRender)->Arg(64)->Arg(512)->Arg(4096);
#endif

} // namespace

BENCHMARK(BM_TestPluginProcessBlock)->Arg(64)->Arg(512)->Arg(4096);
BENCHMARK(BM_TestPluginThroughRender)->Arg(64)->Arg(512)->Arg(4096);
BENCHMARK(BM_TestPluginThroughFactoryRender)->Arg(64)->Arg(512)->Arg(4096);

BENCHMARK_MAIN();
