// SPDX-License-Identifier: MIT
#include "ProcessObj.h"

ProcessObj::ProcessObj(const StftGeometry& geometry_)
    : geometry(StftGeometry().MergedWith(geometry_))
{}

void ProcessObj::Configure(const StftGeometry& update)
{
    geometry = geometry.MergedWith(update);
    // ResetState is virtual, so an override resets against the geometry already updated.
    ResetState();
}

void ProcessObj::ResetState()
{
    // Clear zeroes the kept values but keeps their number.
    inputTrack.Clear();
    outputTrack.Clear();
}

void ProcessObj::OnInputBlock(FwTypedBuf<double>*, FwTypedBuf<double>*) {}

void ProcessObj::OnRawFrame(FwTypedBuf<double>* frame, FwTypedBuf<double>*)
{
    // A recorder never given a positive capacity ignores what it is fed.
    if (frame)
        inputTrack.AddValues(*frame);
}

void ProcessObj::OnWindowedFrame(FwTypedBuf<double>*, FwTypedBuf<double>*) {}

void ProcessObj::OnSpectrum(FwTypedBuf<double>*, FwTypedBuf<double>*) {}

void ProcessObj::OnResynthFrame(FwTypedBuf<double>*, FwTypedBuf<double>*) {}

void ProcessObj::OnResultPreWindow(FwTypedBuf<double>* result, FwTypedBuf<double>*)
{
    if (result)
        outputTrack.AddValues(*result);
}

void ProcessObj::OnResultPreOverlapAdd(FwTypedBuf<double>*, FwTypedBuf<double>*) {}

void ProcessObj::OnOutputHop(FwTypedBuf<double>*) {}

void ProcessObj::SetTracking(int capacity, bool trackInput, bool trackOutput, double decimation)
{
    this->trackInput = trackInput;
    this->trackOutput = trackOutput;
    // A cleared flag leaves that recorder configured as it was, and the hooks never read the
    // flags.
    if (trackInput)
        inputTrack.Configure(capacity, decimation);
    if (trackOutput)
        outputTrack.Configure(capacity, decimation);
}

void ProcessObj::GetInputTrack(FwTypedBuf<double>* out)
{
    // A null out is ignored.
    if (out)
        inputTrack.GetValues(*out);
}

void ProcessObj::GetOutputTrack(FwTypedBuf<double>* out)
{
    if (out)
        outputTrack.GetValues(*out);
}
