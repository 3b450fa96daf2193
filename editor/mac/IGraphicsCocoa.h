// SPDX-License-Identifier: MIT
// The AppKit classes of the macOS editor: the view the host embeds, the pop-up menu and its
// receiver, the value-entry formatter and the standalone window.
#pragma once

#import <AppKit/AppKit.h>

#include "IPopupMenu.h"
#include "PlatformInput.h"

class IControl;
class IGraphicsMac;
class IParam;
struct IText;

/// A menu built from an editor menu; remembers the model it came from.
@interface IGraphicsNSMenu_vSubra_au : NSMenu {
    IPopupMenu* mIPopupMenu;
}
- (id)initWithIPopupMenuAndReceiver:(IPopupMenu*)menu target:(id)receiver;
- (IPopupMenu*)iPopupMenu;
@end

/// Target of the menu items: remembers the item chosen.
@interface IGraphicsMenuRcvr_vSubra_au : NSObject {
    NSMenuItem* nsMenuItem;
}
- (void)OnMenuSelection:(id)sender;
- (NSMenuItem*)MenuItem;
@end

/// Refuses what a value field must not hold, by the same rules as every window binding
/// (`TextEntryAccepts`).
@interface CocoaFormatter_vSubra_au : NSFormatter {
    const char* characters;
    int maxLength;
    long maxValue;
}
- (void)setRules:(const TextEntryRules&)rules;
@end

/// The window of the standalone editor: it takes keyboard focus.
@interface CustomCocoaWindow_vSubra_au : NSWindow
@end

/// The view a host embeds: events to the editor, the redraw timer, presenting, the value
/// field and the menus.
@interface IGraphicsCocoa_vSubra_au : NSView <NSTextFieldDelegate> {
    IGraphicsMac* mGraphics; // not owned: the editor owns the view
    NSTimer* mTimer;
    int mPrevX, mPrevY;
    bool mIsResizing;
    NSTextField* mTextFieldView;
    IControl* mEdControl; // not owned
    IParam* mEdParam;     // not owned
}
- (id)init;
- (id)initWithIGraphics:(IGraphicsMac*)graphics;
- (BOOL)isOpaque;
- (BOOL)acceptsFirstResponder;
- (BOOL)acceptsFirstMouse:(NSEvent*)event;
- (void)viewDidMoveToWindow;
- (void)drawRect:(NSRect)rect;
- (void)onTimer:(NSTimer*)timer;
- (void)getMouseXY:(NSEvent*)event x:(int*)pX y:(int*)pY;
- (void)mouseDown:(NSEvent*)event;
- (void)mouseUp:(NSEvent*)event;
- (void)mouseDragged:(NSEvent*)event;
- (void)rightMouseDown:(NSEvent*)event;
- (void)rightMouseUp:(NSEvent*)event;
- (void)rightMouseDragged:(NSEvent*)event;
- (void)mouseMoved:(NSEvent*)event;
- (void)keyDown:(NSEvent*)event;
- (void)flagsChanged:(NSEvent*)event;
- (void)scrollWheel:(NSEvent*)event;
- (void)killTimer;
- (void)removeFromSuperview;
- (void)controlTextDidEndEditing:(NSNotification*)notification;
- (IPopupMenu*)createIPopupMenu:(IPopupMenu*)menu:(NSRect)rect;
- (void)createTextEntry:(IControl*)
                control:(const IText*)style
                       :(NSRect)rect
                       :(NSString*)text
                       :(IParam*)param;
- (void)endUserInput;
- (NSString*)view:(NSView*)view
    stringForToolTip:(NSToolTipTag)tag
               point:(NSPoint)point
            userData:(void*)data;
- (void)registerToolTip:(NSRect)rect;
- (void)setIsResizing:(bool)resizing;
- (void)setFrameSize:(NSSize)size;
@end
