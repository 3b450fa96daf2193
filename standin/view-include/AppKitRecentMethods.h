// SPDX-License-Identifier: MIT
// AppKit methods of current macOS that GNUstep's AppKit lacks, declared so that the view
// binding compiles against GNUstep unchanged. Force-included by the compile stage only.
#pragma once

#import <AppKit/AppKit.h>

@interface NSEvent (SubraRecentMethods)
- (BOOL)hasPreciseScrollingDeltas;
- (CGFloat)scrollingDeltaY;
@end

@interface NSMenu (SubraRecentMethods)
- (BOOL)popUpMenuPositioningItem:(NSMenuItem*)item
                      atLocation:(NSPoint)location
                          inView:(NSView*)view;
@end

typedef struct
{
    NSInteger majorVersion;
    NSInteger minorVersion;
    NSInteger patchVersion;
} NSOperatingSystemVersion;

@interface NSProcessInfo (SubraRecentMethods)
- (NSOperatingSystemVersion)operatingSystemVersion;
@end

/// Prepares AppKit in a process that a non-Cocoa host started.
extern "C" BOOL NSApplicationLoad(void);
