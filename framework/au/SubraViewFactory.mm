// SPDX-License-Identifier: MIT
// The Cocoa view factory that the Audio Unit's Cocoa UI property names: a host that wants the
// editor creates it by class name from the plugin bundle and asks it for the view.
#import <AppKit/AppKit.h>
#import <AudioUnit/AUCocoaUIView.h>

#include "IAudioPluginAU.h"
#include "IPluginEditor.h"

#include <CoreServices/CoreServices.h>

@interface Subra_View : NSObject <AUCocoaUIBase> {
    IAudioPluginAU* mPlug; // not owned: the host owns the unit
}
@end

@implementation Subra_View

- (unsigned)interfaceVersion
{
    return 0;
}

- (NSString*)description
{
    return @"ZT Subra View";
}

- (NSView*)uiViewForAudioUnit:(AudioUnit)audioUnit withSize:(NSSize)preferredSize
{
    (void)preferredSize;
    mPlug = reinterpret_cast<IAudioPluginAU*>(
        GetComponentInstanceStorage(reinterpret_cast<ComponentInstance>(audioUnit)));
    IPluginEditor* editor = mPlug ? mPlug->GetEditor() : nullptr;
    if (!editor)
        return nil;
    NSView* view = (NSView*)editor->OpenEditorView(nullptr);
    mPlug->OnEditorOpened();
    return view;
}

@end
