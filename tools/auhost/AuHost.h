// SPDX-License-Identifier: MIT
// The host library: load a component bundle, open instances, set formats, drive parameters and
// state, render through a render callback or a connection, and record the unit's notifications.
//
//   auto bundle = AuBundle::Load("build/framework/au/ZT Subra.component");
//   AuInstance unit(bundle->GetComponent());
//   unit.SetFormat(48000, 2, 2);
//   unit.SetMaxFramesPerSlice(512);
//   unit.Initialize();
//   unit.SetInputProvider([&](const AudioTimeStamp&, UInt32, float* const* ch, UInt32 n,
//                             UInt32 frames) { /* fill ch[0..n-1] */ return noErr; });
//   unit.Render(outputs, 2, 512);
#pragma once

#include "AuBundle.h"
#include "AuHostError.h"
#include "AuHostRecords.h"
#include "AuInstance.h"
#include "AuPropertyReadBack.h"
#include "AuSourceUnit.h"
