// SPDX-License-Identifier: MIT
// What the editor's timer costs: a full repaint of ZT Subra's editor, the repaint of one knob
// that changed, and a tick with nothing to paint. The artwork is the component bundle's.
#include "IGraphicsOffscreen.h"
#include "Subra.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

struct Editor
{
    Editor()
    {
        IGraphicsOffscreen::SetDefaultResourceFolder(std::string(SUBRA_BENCH_BUNDLE) +
                                                     "/Contents/Resources");
        plugin = std::make_unique<Subra>(TestInstanceInfo{});
        graphics = dynamic_cast<IGraphicsOffscreen*>(plugin->GetEditor());
        graphics->SetClock(0); // the logo holds still, as between two of its frames
        plugin->Initialize();
        graphics->PaintAll();
        graphics->RunTimer();
    }

    IControl* KnobOf(int param) const
    {
        for (int i = graphics->NControls() - 1; i >= 0; --i)
            if (graphics->GetControl(i)->ParamIdx() == param &&
                graphics->GetControl(i)->GetRECT().H() > 30)
                return graphics->GetControl(i);
        return nullptr;
    }

    std::unique_ptr<Subra> plugin;
    IGraphicsOffscreen* graphics = nullptr;
};

void BM_FullRepaint(benchmark::State& state)
{
    Editor e;
    for (auto _ : state)
        benchmark::DoNotOptimize(e.graphics->PaintAll());
    state.counters["missing_art"] = static_cast<double>(e.graphics->MissingResources().size());
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMicrosecond);

void BM_OneKnobDirtyRepaint(benchmark::State& state)
{
    Editor e;
    IControl* knob = e.KnobOf(Subra::kPhantomMix);
    double v = 0.0;
    for (auto _ : state)
    {
        // A new position, then the tick that paints it: the background under the knob, the
        // knob and whatever overlaps it.
        v = v > 0.9 ? 0.0 : v + 0.01;
        knob->SetValue(v);
        knob->MarkDirty(false);
        IRECT area;
        e.graphics->CollectDirtyArea(&area);
        benchmark::DoNotOptimize(e.graphics->PaintArea(area));
    }
}
BENCHMARK(BM_OneKnobDirtyRepaint)->Unit(benchmark::kMicrosecond);

void BM_IdleTick(benchmark::State& state)
{
    Editor e;
    for (auto _ : state)
    {
        IRECT area;
        benchmark::DoNotOptimize(e.graphics->CollectDirtyArea(&area));
    }
}
BENCHMARK(BM_IdleTick);

} // namespace

BENCHMARK_MAIN();
