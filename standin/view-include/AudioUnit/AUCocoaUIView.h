// SPDX-License-Identifier: MIT
// Declarations only: the protocol a Cocoa view factory of an Audio Unit adopts (README.md).
#pragma once

#import <AppKit/AppKit.h>
#include <AudioUnit/AudioUnit.h>

@protocol AUCocoaUIBase
- (unsigned)interfaceVersion;
- (NSView*)uiViewForAudioUnit:(AudioUnit)inAudioUnit withSize:(NSSize)inPreferredSize;
@end
