// SPDX-License-Identifier: MIT
#include "ProcessObj.h"

#include <limits>

ProcessObj::ProcessObj(int bufferSize) : bufferSize(bufferSize) {}

void ProcessObj::Configure(int bufferSize, int overlap, int oversampling, double sampleRate)
{
    if (bufferSize > 0)
        this->bufferSize = bufferSize;
    if (overlap > 0)
        this->overlap = overlap;
    if (oversampling > 0)
        this->oversampling = oversampling;
    // Whole Hz; a rate beyond the integer range cannot be a sample rate and is ignored.
    if (sampleRate > 0.0 && sampleRate < static_cast<double>(std::numeric_limits<int>::max()))
        this->sampleRate = static_cast<int>(sampleRate);
    ResetState();
}

void ProcessObj::ResetState()
{
    inputTrack.Clear();
    outputTrack.Clear();
}

void ProcessObj::OnInputBlock(FwTypedBuf<double>*, FwTypedBuf<double>*) {}

void ProcessObj::OnRawFrame(FwTypedBuf<double>* frame, FwTypedBuf<double>*)
{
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
    if (trackInput)
        inputTrack.Configure(capacity, decimation);
    if (trackOutput)
        outputTrack.Configure(capacity, decimation);
}

void ProcessObj::GetInputTrack(FwTypedBuf<double>* out)
{
    if (out)
        inputTrack.GetValues(*out);
}

void ProcessObj::GetOutputTrack(FwTypedBuf<double>* out)
{
    if (out)
        outputTrack.GetValues(*out);
}
