// SPDX-License-Identifier: MIT
#import "IGraphicsCocoa.h"

#include "CocoaViewMath.h"
#include "IControl.h"
#include "IGraphicsMac.h"
#include "IParam.h"
#include "IText.h"

#include <string>

namespace
{
NSRect ToNSRect(const CocoaRect& r)
{
    return NSMakeRect(r.x, r.y, r.width, r.height);
}

PlatformModifiers ModifiersOf(NSEvent* event)
{
    const NSUInteger mods = [event modifierFlags];
    PlatformModifiers m;
    m.shift = (mods & NSShiftKeyMask) != 0;
    m.control = (mods & NSControlKeyMask) != 0;
    m.option = (mods & NSAlternateKeyMask) != 0;
    m.command = (mods & NSCommandKeyMask) != 0;
    return m;
}

NSColor* ToNSColor(const IColor& c)
{
    return [NSColor colorWithCalibratedRed:c.R / 255.0
                                     green:c.G / 255.0
                                      blue:c.B / 255.0
                                     alpha:c.A / 255.0];
}
} // namespace

@implementation IGraphicsNSMenu_vSubra_au

- (id)initWithIPopupMenuAndReceiver:(IPopupMenu*)menu target:(id)receiver
{
    self = [super initWithTitle:@""];
    if (!self)
        return nil;
    mIPopupMenu = menu;
    [self setAutoenablesItems:NO];
    for (int i = 0; i < menu->NItems(); ++i)
    {
        const IPopupMenu::Item* item = menu->GetItem(i);
        if (item->flags & IPopupMenu::kSeparator)
        {
            [self addItem:[NSMenuItem separatorItem]];
            continue;
        }
        const std::string title = MenuItemTitle(menu->GetPrefix() ? 1 : 0, i + 1, item->text);
        NSMenuItem* nsItem =
            [[NSMenuItem alloc] initWithTitle:[NSString stringWithUTF8String:title.c_str()]
                                       action:@selector(OnMenuSelection:)
                                keyEquivalent:@""];
        [nsItem setTarget:receiver];
        if (item->flags & IPopupMenu::kTitle)
            [nsItem setIndentationLevel:1];
        if (item->flags & IPopupMenu::kChecked)
            [nsItem setState:NSOnState];
        if (item->flags & IPopupMenu::kDisabled)
            [nsItem setEnabled:NO];
        [self addItem:nsItem];
        [nsItem release];
    }
    return self;
}

- (IPopupMenu*)iPopupMenu
{
    return mIPopupMenu;
}

@end

@implementation IGraphicsMenuRcvr_vSubra_au

- (void)OnMenuSelection:(id)sender
{
    nsMenuItem = sender;
}

- (NSMenuItem*)MenuItem
{
    return nsMenuItem;
}

@end

@implementation CocoaFormatter_vSubra_au

- (void)setRules:(const TextEntryRules&)rules
{
    characters = rules.characters;
    maxLength = rules.maxLength;
    maxValue = rules.maxValue;
}

- (NSString*)stringForObjectValue:(id)object
{
    return [object isKindOfClass:[NSString class]] ? object : nil;
}

- (BOOL)getObjectValue:(id*)object forString:(NSString*)string errorDescription:(NSString**)error
{
    (void)error;
    *object = string;
    return YES;
}

- (BOOL)isPartialStringValid:(NSString*)partial
            newEditingString:(NSString**)newString
            errorDescription:(NSString**)error
{
    (void)newString;
    (void)error;
    TextEntryRules rules;
    rules.characters = characters;
    rules.maxLength = maxLength;
    rules.maxValue = maxValue;
    const char* text = [partial UTF8String];
    return TextEntryAccepts(rules, text ? text : "") ? YES : NO;
}

@end

@implementation CustomCocoaWindow_vSubra_au

- (BOOL)canBecomeKeyWindow
{
    return YES;
}

@end

@implementation IGraphicsCocoa_vSubra_au

- (id)init
{
    self = [super init];
    if (self)
    {
        mGraphics = nullptr;
        mTimer = nil;
        mPrevX = mPrevY = 0;
        mIsResizing = false;
        mTextFieldView = nil;
        mEdControl = nullptr;
        mEdParam = nullptr;
    }
    return self;
}

- (id)initWithIGraphics:(IGraphicsMac*)graphics
{
    self = [self init];
    if (!self)
        return nil;
    mGraphics = graphics;
    [self setFrame:NSMakeRect(0, 0, graphics->Width(), graphics->Height())];
    const double interval = 1.0 / (graphics->FPS() > 0 ? graphics->FPS() : IGraphics::kDefaultFPS);
    mTimer = [NSTimer timerWithTimeInterval:interval
                                     target:self
                                   selector:@selector(onTimer:)
                                   userInfo:nil
                                    repeats:YES];
    [[NSRunLoop currentRunLoop] addTimer:mTimer forMode:NSRunLoopCommonModes];
    return self;
}

- (BOOL)isOpaque
{
    return mGraphics ? YES : NO;
}

- (BOOL)acceptsFirstResponder
{
    return YES;
}

- (BOOL)acceptsFirstMouse:(NSEvent*)event
{
    (void)event;
    return YES;
}

- (void)viewDidMoveToWindow
{
    NSWindow* window = [self window];
    if (window)
    {
        [window makeFirstResponder:self];
        [window setAcceptsMouseMovedEvents:YES];
    }
}

- (void)drawRect:(NSRect)rect
{
    if (!mGraphics)
        return;
    const CocoaRect r = {rect.origin.x, rect.origin.y, rect.size.width, rect.size.height};
    mGraphics->PaintArea(CocoaEditorRect(r, mGraphics->Height()));
}

- (void)onTimer:(NSTimer*)timer
{
    if (timer != mTimer || !mGraphics)
        return;
    IRECT dirty;
    if (mGraphics->CollectDirtyArea(&dirty))
        [self setNeedsDisplayInRect:ToNSRect(CocoaInclusiveRect(dirty, mGraphics->Height()))];
}

- (void)getMouseXY:(NSEvent*)event x:(int*)pX y:(int*)pY
{
    const NSPoint pt = [self convertPoint:[event locationInWindow] fromView:nil];
    CocoaEditorPoint(pt.x, pt.y, mGraphics ? mGraphics->Height() : 0, pX, pY);
    mPrevX = *pX;
    mPrevY = *pY;
}

/// Where and with which flags a pointer event reaches the editor; false without an editor, or
/// for a drag while a text field is open.
- (bool)pointer:(NSEvent*)event
          right:(bool)right
           drag:(bool)drag
              x:(int*)pX
              y:(int*)pY
          flags:(IMouseFlags*)mod
{
    if (!mGraphics || (drag && mTextFieldView))
        return false;
    [self getMouseXY:event x:pX y:pY];
    *mod = MouseFlagsFor(right, ModifiersOf(event));
    return true;
}

- (void)mouseDown:(NSEvent*)event
{
    int x, y;
    IMouseFlags mod;
    if (![self pointer:event right:false drag:false x:&x y:&y flags:&mod])
        return;
    if ([event clickCount] > 1)
        mGraphics->MouseDoubleClick(x, y, mod);
    else
        mGraphics->MouseDown(x, y, mod);
}

- (void)mouseUp:(NSEvent*)event
{
    int x, y;
    IMouseFlags mod;
    if ([self pointer:event right:false drag:false x:&x y:&y flags:&mod])
        mGraphics->MouseUp(x, y, mod);
}

- (void)mouseDragged:(NSEvent*)event
{
    int x, y;
    IMouseFlags mod;
    if ([self pointer:event right:false drag:true x:&x y:&y flags:&mod])
        mGraphics->MouseDrag(x, y, mod);
}

- (void)rightMouseDown:(NSEvent*)event
{
    int x, y;
    IMouseFlags mod;
    if ([self pointer:event right:true drag:false x:&x y:&y flags:&mod])
        mGraphics->MouseDown(x, y, mod);
}

- (void)rightMouseUp:(NSEvent*)event
{
    int x, y;
    IMouseFlags mod;
    if ([self pointer:event right:true drag:false x:&x y:&y flags:&mod])
        mGraphics->MouseUp(x, y, mod);
}

- (void)rightMouseDragged:(NSEvent*)event
{
    int x, y;
    IMouseFlags mod;
    if ([self pointer:event right:true drag:true x:&x y:&y flags:&mod])
        mGraphics->MouseDrag(x, y, mod);
}

- (void)mouseMoved:(NSEvent*)event
{
    int x, y;
    IMouseFlags mod;
    if ([self pointer:event right:false drag:false x:&x y:&y flags:&mod])
        mGraphics->MouseOver(x, y, mod);
}

- (void)keyDown:(NSEvent*)event
{
    NSString* chars = [event charactersIgnoringModifiers];
    bool consumed = false;
    if (mGraphics && [chars length] == 1)
    {
        const PlatformKey named = CocoaNamedKey([event keyCode]);
        int code = 0;
        if (EditorKeyCode(named, [chars characterAtIndex:0], &code))
            consumed = mGraphics->KeyDown(mPrevX, mPrevY, code);
    }
    if (!consumed)
        [[self nextResponder] keyDown:event];
}

- (void)flagsChanged:(NSEvent*)event
{
    (void)event;
    if (mGraphics)
        mGraphics->KeyDown(mPrevX, mPrevY, kEditorKeyModifiers);
}

- (void)scrollWheel:(NSEvent*)event
{
    if (mTextFieldView)
        [self endUserInput];
    int x, y;
    IMouseFlags mod;
    if (![self pointer:event right:false drag:false x:&x y:&y flags:&mod])
        return;
    double delta = [event deltaY];
    if ([event respondsToSelector:@selector(hasPreciseScrollingDeltas)] &&
        [event hasPreciseScrollingDeltas])
        delta = [event scrollingDeltaY] / 10.0;
    mGraphics->MouseWheel(x, y, mod, static_cast<int>(delta));
}

- (void)killTimer
{
    [mTimer invalidate];
    mTimer = nil;
}

- (void)removeFromSuperview
{
    if (mTextFieldView)
        [self endUserInput];
    [self killTimer];
    if (mGraphics)
    {
        IGraphicsMac* graphics = mGraphics;
        mGraphics = nullptr;
        graphics->ViewDetached();
    }
    [super removeFromSuperview];
}

- (void)controlTextDidEndEditing:(NSNotification*)notification
{
    (void)notification;
    if (!mTextFieldView)
        return;
    const char* text = [[mTextFieldView stringValue] UTF8String];
    if (mGraphics && mEdControl)
    {
        if (mEdParam)
            mGraphics->TextEntryFinished(mEdControl, mEdParam, text);
        else
            mEdControl->TextEntered(text);
    }
    [self endUserInput];
    [self setNeedsDisplay:YES];
}

- (IPopupMenu*)createIPopupMenu:(IPopupMenu*)menu:(NSRect)rect
{
    IGraphicsMenuRcvr_vSubra_au* receiver = [[IGraphicsMenuRcvr_vSubra_au alloc] init];
    IGraphicsNSMenu_vSubra_au* nsMenu =
        [[IGraphicsNSMenu_vSubra_au alloc] initWithIPopupMenuAndReceiver:menu target:receiver];
    // The menu opens at the rectangle's top-left corner, a little above it.
    NSPoint at = NSMakePoint(rect.origin.x, rect.origin.y + rect.size.height + 4);
    at = [self convertPoint:at toView:nil];
    NSWindow* window = [self window];
    if (window)
    {
        at = [window convertBaseToScreen:at];
        if ([window respondsToSelector:@selector(backingScaleFactor)])
        {
            const CGFloat scale = [window backingScaleFactor];
            if (scale > 0)
                at = NSMakePoint(at.x / scale, at.y / scale);
        }
    }
    [nsMenu popUpMenuPositioningItem:nil atLocation:at inView:nil];

    IPopupMenu* chosen = nullptr;
    NSMenuItem* item = [receiver MenuItem];
    if (item)
    {
        IGraphicsNSMenu_vSubra_au* owner = (IGraphicsNSMenu_vSubra_au*)[item menu];
        if ([owner isKindOfClass:[IGraphicsNSMenu_vSubra_au class]])
        {
            chosen = [owner iPopupMenu];
            chosen->SetChosenItemIdx(static_cast<int>([owner indexOfItem:item]));
        }
    }
    [nsMenu release];
    [receiver release];
    return chosen;
}

- (void)createTextEntry:(IControl*)
                control:(const IText*)style
                       :(NSRect)rect
                       :(NSString*)text
                       :(IParam*)param
{
    if (!control || !style || mTextFieldView)
        return;
    mTextFieldView = [[NSTextField alloc] initWithFrame:rect];
    NSString* face = [NSString stringWithFormat:@"%s Bold", style->font];
    [mTextFieldView setFont:[NSFont fontWithName:face size:CocoaEntryFontSize(style->size)]];
    switch (style->align)
    {
    case IText::kAlignNear:
        [mTextFieldView setAlignment:NSLeftTextAlignment];
        break;
    case IText::kAlignFar:
        [mTextFieldView setAlignment:NSRightTextAlignment];
        break;
    default:
        [mTextFieldView setAlignment:NSCenterTextAlignment];
        break;
    }
    if (param)
    {
        const TextEntryRules rules = TextEntryRulesFor(param, control->GetTextEntryLength());
        CocoaFormatter_vSubra_au* formatter = [[CocoaFormatter_vSubra_au alloc] init];
        [formatter setRules:rules];
        [mTextFieldView setFormatter:formatter];
        [formatter release];
    }
    [[mTextFieldView cell] setLineBreakMode:NSLineBreakByTruncatingTail];
    [mTextFieldView setAllowsEditingTextAttributes:NO];
    [mTextFieldView setTextColor:ToNSColor(style->textEntryFGColor)];
    [mTextFieldView setBackgroundColor:ToNSColor(style->textEntryBGColor)];
    [mTextFieldView setStringValue:text];
    [mTextFieldView setBordered:NO];
    [mTextFieldView setFocusRingType:NSFocusRingTypeNone];
    [mTextFieldView setDelegate:self];
    [self addSubview:mTextFieldView];
    NSWindow* window = [self window];
    [window makeKeyAndOrderFront:nil];
    [window makeFirstResponder:mTextFieldView];
    mEdControl = control;
    mEdParam = param;
}

- (void)endUserInput
{
    if (mTextFieldView)
    {
        [mTextFieldView setDelegate:nil];
        [mTextFieldView removeFromSuperview];
        [mTextFieldView release];
    }
    [[self window] makeFirstResponder:self];
    mTextFieldView = nil;
    mEdControl = nullptr;
    mEdParam = nullptr;
}

- (NSString*)view:(NSView*)view
    stringForToolTip:(NSToolTipTag)tag
               point:(NSPoint)point
            userData:(void*)data
{
    (void)view;
    (void)tag;
    (void)point;
    (void)data;
    const int idx = mGraphics ? mGraphics->MouseOverIdx() : -1;
    const char* tip = idx >= 0 ? mGraphics->GetControl(idx)->GetTooltip() : nullptr;
    return tip ? [NSString stringWithUTF8String:tip] : @"";
}

- (void)registerToolTip:(NSRect)rect
{
    [self addToolTipRect:rect owner:self userData:nil];
}

- (void)setIsResizing:(bool)resizing
{
    mIsResizing = resizing;
}

- (void)setFrameSize:(NSSize)size
{
    [super setFrameSize:size];
}

@end
